-- The local connection settings shipped beside the program (built into StockLINK.db).
-- SETDBLINK.SecurityFlag 1: the embedded engine (rows of DBLINK20040928, the server name is
-- the data folder, "(local)" meaning the "data" folder in the user's application data);
-- any other value: a PostgreSQL server (rows of DBLINK, server "host" or "host:port").
CREATE TABLE SETDBLINK (id INTEGER NOT NULL PRIMARY KEY, SecurityFlag INTEGER);
CREATE TABLE DBLINK (ID VARCHAR(4) NOT NULL PRIMARY KEY, C1 VARCHAR(60), C2 VARCHAR(255));
CREATE TABLE DBLINK20040928 (ID VARCHAR(4) NOT NULL PRIMARY KEY, C1 VARCHAR(60), C2 VARCHAR(255));
INSERT INTO SETDBLINK (id, SecurityFlag) VALUES (1, 1);
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0001', 'Provider', 'PostgreSQL');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0002', 'Password', '');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0003', 'Persist Security Info', 'True');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0004', 'User ID', 'Sa');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0005', 'Initial Catalog', 'master');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0006', 'Data Source', '127.0.0.1:5432');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0007', 'Use Procedure for Prepare', '1');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0008', 'Auto Translate', 'True');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0009', 'Packet Size', '4096');
INSERT INTO DBLINK (ID, C1, C2) VALUES ('0010', 'Workstation ID', ' ');
INSERT INTO DBLINK20040928 (ID, C1, C2) VALUES ('0001', 'Provider', 'SQLite');
INSERT INTO DBLINK20040928 (ID, C1, C2) VALUES ('0002', 'Integrated Security', 'SSPI');
INSERT INTO DBLINK20040928 (ID, C1, C2) VALUES ('0003', 'Persist Security Info', 'False');
INSERT INTO DBLINK20040928 (ID, C1, C2) VALUES ('0004', 'Initial Catalog', 'master');
INSERT INTO DBLINK20040928 (ID, C1, C2) VALUES ('0005', 'Data Source', '(local)');
