-- StockDesk account set: tables, views and initial rows.
-- Runs unchanged on SQLite and PostgreSQL. Batches end with a marker line; the build encrypts
-- this file line by line into ini/EncryptQLT6400.sql and the creation routine runs it batch by batch.
--
-- Types: text columns are VARCHAR(n) with the client's GBK byte sizes (the client cuts longer
-- values); quantities, prices and amounts are DOUBLE PRECISION, and the stock procedures round
-- every stored quantity and amount to 4 decimal places so that booking and unbooking a bill
-- restore balances exactly; dates are DATE columns holding 'YYYY-MM-DD' (SQLite keeps that text,
-- so comparisons with 'YYYY-MM-DD' literals behave alike on both engines); flags the client calls
-- "bit" are SMALLINT 0/1.

-- ---------------------------------------------------------------- account header and options
CREATE TABLE ACCINFO (
  GUID VARCHAR(10) NOT NULL PRIMARY KEY,
  DANWEINAME VARCHAR(50),
  BANK VARCHAR(50),
  STATUS SMALLINT DEFAULT 0,
  ADDRESSPHONE VARCHAR(50),
  PRINTCOUNT INTEGER DEFAULT 5,
  STOREHSFS INTEGER DEFAULT 1,
  YYYYMMFS INTEGER DEFAULT 1,
  YYYYMMFSDATE INTEGER DEFAULT 25,
  NEGCLOSEOFF SMALLINT DEFAULT 1,
  JISUANAPRICE SMALLINT DEFAULT 0,
  VERSION VARCHAR(10),
  STARTDATE DATE
);
CREATE TABLE ACCOPTIONS (
  optionname VARCHAR(50) NOT NULL PRIMARY KEY,
  optionvalue VARCHAR(50)
);
CREATE TABLE DanWei (
  单位编码 VARCHAR(10) NOT NULL PRIMARY KEY,
  单位名称 VARCHAR(50),
  税务登记号 VARCHAR(50),
  开户银行及帐号 VARCHAR(100),
  地址电话 VARCHAR(100)
);
CREATE TABLE SYSTEM (
  VENDORID VARCHAR(50),
  CLIENTID VARCHAR(50),
  STOREID VARCHAR(50),
  GOODSID VARCHAR(50),
  LCODE VARCHAR(50)
);
-- Key counters: KEYVALUE for GETKEYVALUE (8-digit keys), KEYVALUE00 for GETKEYVALUE00
-- (two-character keys); bill-number serials and the journal's row numbers live here too,
-- under names of their own ("BILLNO:<table>:<period>", "DETAILBILLFLOW").
CREATE TABLE KEYVALUETABLE (
  TABLENAME VARCHAR(60) NOT NULL PRIMARY KEY,
  KEYVALUE BIGINT NOT NULL DEFAULT 0,
  KEYVALUE00 INTEGER NOT NULL DEFAULT 0
);
----------ENDFLAG
-- ---------------------------------------------------------------- operators and rights
CREATE TABLE Users (
  UserID VARCHAR(50) NOT NULL PRIMARY KEY,
  User_Name VARCHAR(50),
  PSWord VARCHAR(20),
  Remark VARCHAR(50)
);
CREATE TABLE FunctionM (
  Function_Id VARCHAR(20) NOT NULL PRIMARY KEY,
  Parent_Function_Id VARCHAR(20),
  Program_Name VARCHAR(20),
  Function_Desc VARCHAR(50),
  Control_Owner VARCHAR(30),
  Control_Name VARCHAR(30),
  Control_Desc VARCHAR(50),
  Control_Type VARCHAR(30),
  Flag_ShortCut SMALLINT DEFAULT 0,
  ShortCut_Form_Name VARCHAR(30),
  ShortCut_Caption VARCHAR(50),
  ShortCut_Image BYTEA,
  ShortCut_Hint VARCHAR(50),
  NeedBusinessControl SMALLINT DEFAULT 0,
  BusinessControlType INTEGER
);
CREATE TABLE Security (
  UserId VARCHAR(50) NOT NULL,
  Function_Id VARCHAR(20) NOT NULL,
  CanAccess SMALLINT DEFAULT 1,
  Parent_Function_Id VARCHAR(20),
  CONTROL_TYPE VARCHAR(30),
  PRIMARY KEY (UserId, Function_Id)
);
----------ENDFLAG
-- ---------------------------------------------------------------- master data
CREATE TABLE UNIT (UNITID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), UNITNAME VARCHAR(20), REMARK VARCHAR(20), flag_modify INTEGER, flag_active INTEGER);
CREATE TABLE BUMEN (BUMENID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), BUMENNAME VARCHAR(20), REMARK VARCHAR(20), flag_modify INTEGER, flag_active INTEGER);
CREATE TABLE EMPTYPE (EMPTYPEID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(20), REMARK VARCHAR(20), flag_modify INTEGER, flag_active INTEGER);
CREATE TABLE RUKUTYPE (RUKUTYPEID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(20), REMARK VARCHAR(20), flag_modify INTEGER, flag_active INTEGER);
CREATE TABLE CHUKUTYPE (CHUKUTYPEID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(20), REMARK VARCHAR(20), flag_modify INTEGER, flag_active INTEGER);
CREATE TABLE STORE (STOREID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), STORENAME VARCHAR(20), REMARK VARCHAR(20), flag_modify INTEGER, flag_active INTEGER);
CREATE TABLE HUOJIA (HUOJIAID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(50), HUOJIANAME VARCHAR(20), REMARK VARCHAR(20), flag_modify INTEGER, flag_active INTEGER);
CREATE TABLE STOREHUOJIA (
  STOREID VARCHAR(20) NOT NULL,
  HUOJIAID VARCHAR(20) NOT NULL,
  REMARK VARCHAR(20),
  PRIMARY KEY (STOREID, HUOJIAID)
);
CREATE INDEX IX_STOREHUOJIA_HUOJIA ON STOREHUOJIA (HUOJIAID);
CREATE TABLE GOODSTYPE (LCODE VARCHAR(20) NOT NULL PRIMARY KEY, NAME VARCHAR(20), Prevno VARCHAR(20), GOODSNOJS VARCHAR(50));
CREATE TABLE AREA (LCODE VARCHAR(20) NOT NULL PRIMARY KEY, NAME VARCHAR(20), Prevno VARCHAR(20), GOODSNOJS VARCHAR(50));
CREATE TABLE GOODSTYPETREE (indirect_no VARCHAR(20) NOT NULL, self_no VARCHAR(20) NOT NULL, PRIMARY KEY (indirect_no, self_no));
CREATE INDEX IX_GOODSTYPETREE_SELF ON GOODSTYPETREE (self_no);
CREATE TABLE AREATREE (indirect_no VARCHAR(20) NOT NULL, self_no VARCHAR(20) NOT NULL, PRIMARY KEY (indirect_no, self_no));
CREATE INDEX IX_AREATREE_SELF ON AREATREE (self_no);
CREATE TABLE INF_COSTINGTYPE (INF_COSTINGTYPEID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));
CREATE TABLE GOODS (
  GoodsID VARCHAR(20) NOT NULL PRIMARY KEY,
  CODE VARCHAR(15),
  NAME VARCHAR(100),
  LCODE VARCHAR(20),
  UNIT VARCHAR(6),
  SPECname VARCHAR(50),
  TOPQTY DOUBLE PRECISION,
  DOWNQty DOUBLE PRECISION,
  INF_COSTINGTYPEID INTEGER DEFAULT 1,
  MEMO VARCHAR(50),
  STOREID VARCHAR(20),
  VALIDDAY INTEGER,
  APRICE DOUBLE PRECISION DEFAULT 0
);
CREATE INDEX IX_GOODS_LCODE ON GOODS (LCODE);
CREATE INDEX IX_GOODS_CODE ON GOODS (CODE);
CREATE TABLE CLIENT (
  CLIENTID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(15), NAME VARCHAR(30), AREAID VARCHAR(20),
  CONTATOR VARCHAR(8), PHONE VARCHAR(20), MOBILEPHONE VARCHAR(15), FAX VARCHAR(15), ZIP VARCHAR(8),
  ADDRESS VARCHAR(48), EMAIL VARCHAR(30), URL VARCHAR(30), BANK VARCHAR(40), BANKID VARCHAR(40), TAXID VARCHAR(25)
);
CREATE TABLE VENDOR (
  VENDORID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(15), NAME VARCHAR(30), AREAID VARCHAR(20),
  CONTATOR VARCHAR(8), PHONE VARCHAR(20), MOBILEPHONE VARCHAR(15), FAX VARCHAR(15), ZIP VARCHAR(8),
  ADDRESS VARCHAR(48), EMAIL VARCHAR(30), URL VARCHAR(25), BANK VARCHAR(40), BANKID VARCHAR(40), TAXID VARCHAR(25)
);
CREATE TABLE EMPLOY (
  EMPID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(15), NAME VARCHAR(10), EMPTYPEID VARCHAR(20),
  SEX VARCHAR(2), BIRTHDAY DATE, rootADDRESS VARCHAR(40), CULTURE VARCHAR(12), joIndate DATE,
  IDCARD VARCHAR(20), duty VARCHAR(20), HOMEPHONE VARCHAR(15), tel1 VARCHAR(15), tel2 VARCHAR(15),
  zip VARCHAR(8), ADDRESS VARCHAR(50), EMAIL VARCHAR(30), REMARK VARCHAR(255), departmentid VARCHAR(20)
);
CREATE TABLE SEX (NAME VARCHAR(20) NOT NULL PRIMARY KEY);
----------ENDFLAG
-- ---------------------------------------------------------------- bills
-- Five header/lines pairs of one layout. BILLID keys come from GETKEYVALUE per header table,
-- ITEMNO keys from GETKEYVALUE per lines table; the header's BILLTYPE default names its type.
CREATE TABLE STOREQTRKM (
  BILLID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), BILLDATE DATE, YYYYMM VARCHAR(20),
  BILLTYPE INTEGER DEFAULT 9, FLAGPOST INTEGER DEFAULT 0, MAKEMAN VARCHAR(20), POSTMAN VARCHAR(20),
  VENDORID VARCHAR(20), CLIENTID VARCHAR(20), BUMENID VARCHAR(20), EMPID VARCHAR(20),
  OLDBILLCODE VARCHAR(20), MEMO VARCHAR(100), SFLAG SMALLINT, REFERBILLCODE VARCHAR(20)
);
CREATE TABLE STOREQTCKM (
  BILLID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), BILLDATE DATE, YYYYMM VARCHAR(20),
  BILLTYPE INTEGER DEFAULT 10, FLAGPOST INTEGER DEFAULT 0, MAKEMAN VARCHAR(20), POSTMAN VARCHAR(20),
  VENDORID VARCHAR(20), CLIENTID VARCHAR(20), BUMENID VARCHAR(20), EMPID VARCHAR(20),
  OLDBILLCODE VARCHAR(20), MEMO VARCHAR(100), SFLAG SMALLINT, REFERBILLCODE VARCHAR(20)
);
CREATE TABLE STORECKDBM (
  BILLID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), BILLDATE DATE, YYYYMM VARCHAR(20),
  BILLTYPE INTEGER DEFAULT 5, FLAGPOST INTEGER DEFAULT 0, MAKEMAN VARCHAR(20), POSTMAN VARCHAR(20),
  VENDORID VARCHAR(20), CLIENTID VARCHAR(20), BUMENID VARCHAR(20), EMPID VARCHAR(20),
  OLDBILLCODE VARCHAR(20), MEMO VARCHAR(100), SFLAG SMALLINT, REFERBILLCODE VARCHAR(20)
);
CREATE TABLE STORECKPDM (
  BILLID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), BILLDATE DATE, YYYYMM VARCHAR(20),
  BILLTYPE INTEGER DEFAULT 6, FLAGPOST INTEGER DEFAULT 0, MAKEMAN VARCHAR(20), POSTMAN VARCHAR(20),
  VENDORID VARCHAR(20), CLIENTID VARCHAR(20), BUMENID VARCHAR(20), EMPID VARCHAR(20),
  OLDBILLCODE VARCHAR(20), MEMO VARCHAR(100), SFLAG SMALLINT, REFERBILLCODE VARCHAR(20)
);
CREATE TABLE STORECSHM (
  BILLID VARCHAR(20) NOT NULL PRIMARY KEY, CODE VARCHAR(20), BILLDATE DATE, YYYYMM VARCHAR(20),
  BILLTYPE INTEGER DEFAULT 11, FLAGPOST INTEGER DEFAULT 0, MAKEMAN VARCHAR(20), POSTMAN VARCHAR(20),
  VENDORID VARCHAR(20), CLIENTID VARCHAR(20), BUMENID VARCHAR(20), EMPID VARCHAR(20),
  OLDBILLCODE VARCHAR(20), MEMO VARCHAR(100), SFLAG SMALLINT, REFERBILLCODE VARCHAR(20)
);
CREATE INDEX IX_STOREQTRKM_YYYYMM ON STOREQTRKM (YYYYMM, CODE);
CREATE INDEX IX_STOREQTCKM_YYYYMM ON STOREQTCKM (YYYYMM, CODE);
CREATE INDEX IX_STORECKDBM_YYYYMM ON STORECKDBM (YYYYMM, CODE);
CREATE INDEX IX_STORECKPDM_YYYYMM ON STORECKPDM (YYYYMM, CODE);
CREATE INDEX IX_STORECSHM_YYYYMM ON STORECSHM (YYYYMM, CODE);
----------ENDFLAG
CREATE TABLE STOREQTRKD (
  BILLID VARCHAR(20) NOT NULL, ITEMNO VARCHAR(20) NOT NULL PRIMARY KEY, GOODSID VARCHAR(20),
  STOREID VARCHAR(20), HUOJIAID VARCHAR(20), QUANTITY DOUBLE PRECISION, PRICE DOUBLE PRECISION,
  APRICE DOUBLE PRECISION, MEMO VARCHAR(20), BATCHCODE VARCHAR(20), PRODUCTDATE TIMESTAMP,
  VALIDDATE TIMESTAMP, DETAILBILLFLOWID VARCHAR(20), REDETAILBILLFLOWID VARCHAR(20),
  INSTOREID VARCHAR(20), INHUOJIAID VARCHAR(20)
);
CREATE TABLE STOREQTCKD (
  BILLID VARCHAR(20) NOT NULL, ITEMNO VARCHAR(20) NOT NULL PRIMARY KEY, GOODSID VARCHAR(20),
  STOREID VARCHAR(20), HUOJIAID VARCHAR(20), QUANTITY DOUBLE PRECISION, PRICE DOUBLE PRECISION,
  APRICE DOUBLE PRECISION, MEMO VARCHAR(20), BATCHCODE VARCHAR(20), PRODUCTDATE TIMESTAMP,
  VALIDDATE TIMESTAMP, DETAILBILLFLOWID VARCHAR(20), REDETAILBILLFLOWID VARCHAR(20),
  INSTOREID VARCHAR(20), INHUOJIAID VARCHAR(20)
);
CREATE TABLE STORECKDBD (
  BILLID VARCHAR(20) NOT NULL, ITEMNO VARCHAR(20) NOT NULL PRIMARY KEY, GOODSID VARCHAR(20),
  STOREID VARCHAR(20), HUOJIAID VARCHAR(20), QUANTITY DOUBLE PRECISION, PRICE DOUBLE PRECISION,
  APRICE DOUBLE PRECISION, MEMO VARCHAR(20), BATCHCODE VARCHAR(20), PRODUCTDATE TIMESTAMP,
  VALIDDATE TIMESTAMP, DETAILBILLFLOWID VARCHAR(20), REDETAILBILLFLOWID VARCHAR(20),
  INSTOREID VARCHAR(20), INHUOJIAID VARCHAR(20)
);
CREATE TABLE STORECKPDD (
  BILLID VARCHAR(20) NOT NULL, ITEMNO VARCHAR(20) NOT NULL PRIMARY KEY, GOODSID VARCHAR(20),
  STOREID VARCHAR(20), HUOJIAID VARCHAR(20), QUANTITY DOUBLE PRECISION, PRICE DOUBLE PRECISION,
  APRICE DOUBLE PRECISION, MEMO VARCHAR(20), BATCHCODE VARCHAR(20), PRODUCTDATE TIMESTAMP,
  VALIDDATE TIMESTAMP, DETAILBILLFLOWID VARCHAR(20), REDETAILBILLFLOWID VARCHAR(20),
  INSTOREID VARCHAR(20), INHUOJIAID VARCHAR(20)
);
CREATE TABLE STORECSHD (
  BILLID VARCHAR(20) NOT NULL, ITEMNO VARCHAR(20) NOT NULL PRIMARY KEY, GOODSID VARCHAR(20),
  STOREID VARCHAR(20), HUOJIAID VARCHAR(20), QUANTITY DOUBLE PRECISION, PRICE DOUBLE PRECISION,
  APRICE DOUBLE PRECISION, MEMO VARCHAR(20), BATCHCODE VARCHAR(20), PRODUCTDATE TIMESTAMP,
  VALIDDATE TIMESTAMP, DETAILBILLFLOWID VARCHAR(20), REDETAILBILLFLOWID VARCHAR(20),
  INSTOREID VARCHAR(20), INHUOJIAID VARCHAR(20)
);
CREATE INDEX IX_STOREQTRKD_BILL ON STOREQTRKD (BILLID, ITEMNO);
CREATE INDEX IX_STOREQTCKD_BILL ON STOREQTCKD (BILLID, ITEMNO);
CREATE INDEX IX_STORECKDBD_BILL ON STORECKDBD (BILLID, ITEMNO);
CREATE INDEX IX_STORECKPDD_BILL ON STORECKPDD (BILLID, ITEMNO);
CREATE INDEX IX_STORECSHD_BILL ON STORECSHD (BILLID, ITEMNO);
CREATE TABLE billname (
  BILLTYPEID INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(20),
  BILLFLAG VARCHAR(20),
  INOUTFLAG VARCHAR(2) NOT NULL UNIQUE,
  TABLENAME VARCHAR(30)
);
----------ENDFLAG
-- ---------------------------------------------------------------- stock
-- DETAILBILLFLOW: the movement journal. One row per stock effect of a tallied bill line (a
-- transfer line gives an issue from its source and a receipt into its destination, linked by
-- LINKFLOWID). Rows are written by STORE_Tally and removed only by STORE_Tally_DEL; they are never
-- updated except by the period's cost recalculation. QUANTITY and AMT are positive, INOUTFLAG
-- gives the direction (+1 receipt, -1 issue); PRICE is the unit cost the row was booked at.
-- DETAILBILLFLOWID is a 12-digit running number, so its text order is the order of tallying.
CREATE TABLE DETAILBILLFLOW (
  DETAILBILLFLOWID VARCHAR(20) NOT NULL PRIMARY KEY,
  YYYYMM VARCHAR(6) NOT NULL,
  BILLTABLE VARCHAR(30) NOT NULL,
  BILLID VARCHAR(20) NOT NULL,
  BILLTYPE INTEGER NOT NULL,
  BILLCODE VARCHAR(20),
  BILLDATE DATE,
  ITEMNO VARCHAR(20),
  GOODSID VARCHAR(20) NOT NULL,
  STOREID VARCHAR(20) NOT NULL,
  HUOJIAID VARCHAR(20) NOT NULL,
  BATCHCODE VARCHAR(20),
  INOUTFLAG SMALLINT NOT NULL,
  QUANTITY DOUBLE PRECISION NOT NULL,
  PRICE DOUBLE PRECISION NOT NULL,
  AMT DOUBLE PRECISION NOT NULL,
  OTHERSTOREID VARCHAR(20),
  OTHERHUOJIAID VARCHAR(20),
  LINKFLOWID VARCHAR(20)
);
CREATE INDEX IX_DETAILBILLFLOW_BILL ON DETAILBILLFLOW (BILLID, BILLTABLE);
CREATE INDEX IX_DETAILBILLFLOW_GOODS ON DETAILBILLFLOW (GOODSID, YYYYMM, STOREID);
CREATE INDEX IX_DETAILBILLFLOW_DATE ON DETAILBILLFLOW (YYYYMM, BILLDATE);
-- The date-range reports find a date range, and one goods' date range, without reading history.
CREATE INDEX IX_DETAILBILLFLOW_BILLDATE ON DETAILBILLFLOW (BILLDATE);
CREATE INDEX IX_DETAILBILLFLOW_GOODSDATE ON DETAILBILLFLOW (GOODSID, BILLDATE);
-- GOODSINIT: opening balance of a period per store, shelf and goods, as account sets of earlier
-- versions kept it; no longer written (a period's opening is its STOCKBALANCE rows less their
-- receipts and issues). Emptied with its period and by the system-data rebuild.
CREATE TABLE GOODSINIT (
  YYYYMM VARCHAR(6) NOT NULL,
  STOREID VARCHAR(20) NOT NULL,
  HUOJIAID VARCHAR(20) NOT NULL,
  GOODSID VARCHAR(20) NOT NULL,
  QUANTITY DOUBLE PRECISION NOT NULL DEFAULT 0,
  AMT DOUBLE PRECISION NOT NULL DEFAULT 0,
  PRIMARY KEY (YYYYMM, STOREID, HUOJIAID, GOODSID)
);
CREATE INDEX IX_GOODSINIT_GOODS ON GOODSINIT (YYYYMM, GOODSID);
-- STOCKBALANCE: current balance of a period per store, shelf and goods: QUANTITY and AMT are
-- the opening plus the period's receipts (INQTY, INAMT) less its issues (OUTQTY, OUTAMT), so the
-- opening is QUANTITY - INQTY + OUTQTY and AMT - INAMT + OUTAMT. Written with the openings by
-- account start and month-end, kept by tally and untally; current-stock procedures read only
-- this table.
CREATE TABLE STOCKBALANCE (
  YYYYMM VARCHAR(6) NOT NULL,
  STOREID VARCHAR(20) NOT NULL,
  HUOJIAID VARCHAR(20) NOT NULL,
  GOODSID VARCHAR(20) NOT NULL,
  QUANTITY DOUBLE PRECISION NOT NULL DEFAULT 0,
  AMT DOUBLE PRECISION NOT NULL DEFAULT 0,
  INQTY DOUBLE PRECISION NOT NULL DEFAULT 0,
  INAMT DOUBLE PRECISION NOT NULL DEFAULT 0,
  OUTQTY DOUBLE PRECISION NOT NULL DEFAULT 0,
  OUTAMT DOUBLE PRECISION NOT NULL DEFAULT 0,
  PRIMARY KEY (YYYYMM, STOREID, HUOJIAID, GOODSID)
);
CREATE INDEX IX_STOCKBALANCE_GOODS ON STOCKBALANCE (YYYYMM, GOODSID, STOREID);
-- COSTBALANCE: the moving weighted average of a period per goods and store, and per goods over
-- all stores (STOREID '0000'), with the quantity and amount it rests on (the sums of the
-- STOCKBALANCE rows of that goods and store, or of that goods).
CREATE TABLE COSTBALANCE (
  YYYYMM VARCHAR(6) NOT NULL,
  GOODSID VARCHAR(20) NOT NULL,
  STOREID VARCHAR(20) NOT NULL,
  QUANTITY DOUBLE PRECISION NOT NULL DEFAULT 0,
  AMT DOUBLE PRECISION NOT NULL DEFAULT 0,
  APRICE DOUBLE PRECISION NOT NULL DEFAULT 0,
  PRIMARY KEY (YYYYMM, GOODSID, STOREID)
);
----------ENDFLAG
-- ---------------------------------------------------------------- views
CREATE VIEW VIEWBILL AS
  SELECT BILLID, CODE, BILLDATE, YYYYMM, FLAGPOST, BILLTYPE, 'STOREQTRKM' AS BILLTABLE FROM STOREQTRKM
  UNION ALL SELECT BILLID, CODE, BILLDATE, YYYYMM, FLAGPOST, BILLTYPE, 'STOREQTCKM' FROM STOREQTCKM
  UNION ALL SELECT BILLID, CODE, BILLDATE, YYYYMM, FLAGPOST, BILLTYPE, 'STORECKDBM' FROM STORECKDBM
  UNION ALL SELECT BILLID, CODE, BILLDATE, YYYYMM, FLAGPOST, BILLTYPE, 'STORECKPDM' FROM STORECKPDM
  UNION ALL SELECT BILLID, CODE, BILLDATE, YYYYMM, FLAGPOST, BILLTYPE, 'STORECSHM' FROM STORECSHM;
CREATE VIEW VIEWRUKUBILL AS
  SELECT M.BILLID, M.BILLTYPE, M.CODE, M.BILLDATE, M.VENDORID, M.CLIENTID, M.BUMENID, M.EMPID,
         M.POSTMAN, M.OLDBILLCODE, M.MAKEMAN, M.FLAGPOST, M.MEMO, M.YYYYMM, D.ITEMNO, D.GOODSID,
         D.STOREID, D.INSTOREID, D.HUOJIAID, D.INHUOJIAID, D.QUANTITY, D.PRICE, D.APRICE, D.BATCHCODE
  FROM STOREQTRKM M JOIN STOREQTRKD D ON D.BILLID = M.BILLID;
CREATE VIEW VIEWCHUKUBILL AS
  SELECT M.BILLID, M.BILLTYPE, M.CODE, M.BILLDATE, M.VENDORID, M.CLIENTID, M.BUMENID, M.EMPID,
         M.POSTMAN, M.OLDBILLCODE, M.MAKEMAN, M.FLAGPOST, M.MEMO, M.YYYYMM, D.ITEMNO, D.GOODSID,
         D.STOREID, D.INSTOREID, D.HUOJIAID, D.INHUOJIAID, D.QUANTITY, D.PRICE, D.APRICE, D.BATCHCODE
  FROM STOREQTCKM M JOIN STOREQTCKD D ON D.BILLID = M.BILLID;
CREATE VIEW VIEWCKDB AS
  SELECT M.BILLID, M.BILLTYPE, M.CODE, M.BILLDATE, M.VENDORID, M.CLIENTID, M.BUMENID, M.EMPID,
         M.POSTMAN, M.OLDBILLCODE, M.MAKEMAN, M.FLAGPOST, M.MEMO, M.YYYYMM, D.ITEMNO, D.GOODSID,
         D.STOREID, D.INSTOREID, D.HUOJIAID, D.INHUOJIAID, D.QUANTITY, D.PRICE, D.APRICE, D.BATCHCODE
  FROM STORECKDBM M JOIN STORECKDBD D ON D.BILLID = M.BILLID;
CREATE VIEW VIEWCKPD AS
  SELECT M.BILLID, M.BILLTYPE, M.CODE, M.BILLDATE, M.VENDORID, M.CLIENTID, M.BUMENID, M.EMPID,
         M.POSTMAN, M.OLDBILLCODE, M.MAKEMAN, M.FLAGPOST, M.MEMO, M.YYYYMM, D.ITEMNO, D.GOODSID,
         D.STOREID, D.INSTOREID, D.HUOJIAID, D.INHUOJIAID, D.QUANTITY, D.PRICE, D.APRICE, D.BATCHCODE
  FROM STORECKPDM M JOIN STORECKPDD D ON D.BILLID = M.BILLID;
----------ENDFLAG
-- The "00" views add the goods' code, name and category for the goods and category summaries.
CREATE VIEW VIEWCHUKUBILL00 AS
  SELECT V.*, G.CODE AS GOODSCODE, G.NAME AS GOODSNAME, G.LCODE
  FROM VIEWCHUKUBILL V LEFT JOIN GOODS G ON G.GOODSID = V.GOODSID;
CREATE VIEW VIEWCKDBBILL00 AS
  SELECT V.*, G.CODE AS GOODSCODE, G.NAME AS GOODSNAME, G.LCODE
  FROM VIEWCKDB V LEFT JOIN GOODS G ON G.GOODSID = V.GOODSID;
CREATE VIEW VIEWCKPDBILL00 AS
  SELECT V.*, G.CODE AS GOODSCODE, G.NAME AS GOODSNAME, G.LCODE
  FROM VIEWCKPD V LEFT JOIN GOODS G ON G.GOODSID = V.GOODSID;
CREATE VIEW VIEWSTOREHUOJIA AS
  SELECT S.STOREID, S.HUOJIAID, S.REMARK, H.CODE
  FROM STOREHUOJIA S LEFT JOIN HUOJIA H ON H.HUOJIAID = S.HUOJIAID;
-- One row per category: LCODE00 is the category code shown in the tree (its own LCODE), unit is
-- left blank for category rows.
CREATE VIEW VIEWGOODSTYPEGOODSTREE AS
  SELECT LCODE, LCODE AS LCODE00, Prevno AS PREVNO, NAME, '' AS unit FROM GOODSTYPE;
----------ENDFLAG
-- ---------------------------------------------------------------- initial rows
INSERT INTO ACCOPTIONS (optionname, optionvalue) VALUES ('YYYYMM', '199912');
INSERT INTO ACCOPTIONS (optionname, optionvalue) VALUES ('BILLNOFLAG', '1');
INSERT INTO INF_COSTINGTYPE (INF_COSTINGTYPEID, NAME) VALUES (1, '移动加权平均法');
INSERT INTO INF_COSTINGTYPE (INF_COSTINGTYPEID, NAME) VALUES (2, '个别计价法');
INSERT INTO INF_COSTINGTYPE (INF_COSTINGTYPEID, NAME) VALUES (3, '全月一次加权平均法');
INSERT INTO SEX (NAME) VALUES ('男');
INSERT INTO SEX (NAME) VALUES ('女');
INSERT INTO DanWei (单位编码, 单位名称, 税务登记号, 开户银行及帐号, 地址电话) VALUES ('0001', '', '', '', '');
INSERT INTO billname (BILLTYPEID, NAME, BILLFLAG, INOUTFLAG, TABLENAME) VALUES (9, '入库单', 'QR', 'QR', 'STOREQTRKM');
INSERT INTO billname (BILLTYPEID, NAME, BILLFLAG, INOUTFLAG, TABLENAME) VALUES (10, '出库单', 'QC', 'QC', 'STOREQTCKM');
INSERT INTO billname (BILLTYPEID, NAME, BILLFLAG, INOUTFLAG, TABLENAME) VALUES (5, '仓库调拨单', 'DB', 'DB', 'STORECKDBM');
INSERT INTO billname (BILLTYPEID, NAME, BILLFLAG, INOUTFLAG, TABLENAME) VALUES (6, '仓库盘点单', 'PD', 'PD', 'STORECKPDM');
INSERT INTO billname (BILLTYPEID, NAME, BILLFLAG, INOUTFLAG, TABLENAME) VALUES (11, '库存初始化', 'CS', 'CS', 'STORECSHM');
INSERT INTO Users (UserID, User_Name, PSWord, Remark) VALUES ('0001', '系统管理员', '', '');
----------ENDFLAG
-- Protectable controls: the main window's menu items (kind "H").
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000001', '', 'QLT6400', '入库单', 'FrmMain', 'N53', '填制业务单据-入库单', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000002', '', 'QLT6400', '出库单', 'FrmMain', 'N55', '填制业务单据-出库单', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000003', '', 'QLT6400', '仓库调拨单', 'FrmMain', 'N61', '填制业务单据-仓库调拨单', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000004', '', 'QLT6400', '仓库盘点单', 'FrmMain', 'N41', '填制业务单据-仓库盘点单', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000005', '', 'QLT6400', '入库开单查询', 'FrmMain', 'N21', '业务单据查询-入库开单查询', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000006', '', 'QLT6400', '出库开单查询', 'FrmMain', 'N28', '业务单据查询-出库开单查询', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000007', '', 'QLT6400', '调拨开单查询', 'FrmMain', 'N36', '业务单据查询-调拨开单查询', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000008', '', 'QLT6400', '盘点开单查询', 'FrmMain', 'N62', '业务单据查询-盘点开单查询', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000009', '', 'QLT6400', '库存汇总表', 'FrmMain', 'N83', '统计报表查询-库存汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000010', '', 'QLT6400', '库存明细表', 'FrmMain', 'N84', '统计报表查询-库存明细表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000011', '', 'QLT6400', '当前库存余额', 'FrmMain', 'N4', '统计报表查询-当前库存余额', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000012', '', 'QLT6400', '库存报警查询', 'FrmMain', 'N3', '统计报表查询-库存报警查询', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000013', '', 'QLT6400', '货品资料', 'FrmMain', 'N23', '基础资料-货品资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000014', '', 'QLT6400', '仓库资料', 'FrmMain', 'N10', '基础资料-仓库资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000015', '', 'QLT6400', '库存初始化', 'FrmMain', 'N22', '系统管理-库存初始化', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000016', '', 'QLT6400', '重算本期成本', 'FrmMain', 'N2', '系统管理-重算本期成本', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000017', '', 'QLT6400', '数据备份', 'FrmMain', 'N37', '系统管理-数据备份', 'H');
-- Protectable controls of the bill windows: edit (E), tally (J), untally (C), print (P),
-- print format (X) and export (D), each under its window's menu item.
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000018', '00000001', 'QLT6400', '入库单-新增', 'FormQTRKBILL', 'ToolButtonNEW', '入库单-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000019', '00000001', 'QLT6400', '入库单-修改', 'FormQTRKBILL', 'ToolButtonEDIT', '入库单-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000020', '00000001', 'QLT6400', '入库单-删除', 'FormQTRKBILL', 'ToolButtonDELETE', '入库单-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000021', '00000001', 'QLT6400', '入库单-记帐', 'FormQTRKBILL', 'ToolButton1', '入库单-记帐', 'J');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000022', '00000001', 'QLT6400', '入库单-取消记帐', 'FormQTRKBILL', 'ToolButton2', '入库单-取消记帐', 'C');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000023', '00000001', 'QLT6400', '入库单-打印', 'FormQTRKBILL', 'ToolButtonPRINT', '入库单-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000024', '00000001', 'QLT6400', '入库单-打印格式', 'FormQTRKBILL', 'ToolButtonPrintStyle', '入库单-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000025', '00000001', 'QLT6400', '入库单-导出', 'FormQTRKBILL', 'ToolButtonDataTo', '入库单-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000026', '00000002', 'QLT6400', '出库单-新增', 'FormQTCKBILL', 'ToolButtonNEW', '出库单-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000027', '00000002', 'QLT6400', '出库单-修改', 'FormQTCKBILL', 'ToolButtonEDIT', '出库单-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000028', '00000002', 'QLT6400', '出库单-删除', 'FormQTCKBILL', 'ToolButtonDELETE', '出库单-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000029', '00000002', 'QLT6400', '出库单-记帐', 'FormQTCKBILL', 'ToolButton1', '出库单-记帐', 'J');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000030', '00000002', 'QLT6400', '出库单-取消记帐', 'FormQTCKBILL', 'ToolButton2', '出库单-取消记帐', 'C');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000031', '00000002', 'QLT6400', '出库单-打印', 'FormQTCKBILL', 'ToolButtonPRINT', '出库单-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000032', '00000002', 'QLT6400', '出库单-打印格式', 'FormQTCKBILL', 'ToolButtonPrintStyle', '出库单-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000033', '00000002', 'QLT6400', '出库单-导出', 'FormQTCKBILL', 'ToolButtonDataTo', '出库单-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000034', '00000003', 'QLT6400', '仓库调拨单-新增', 'FormCKDBBILL', 'ToolButtonNEW', '仓库调拨单-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000035', '00000003', 'QLT6400', '仓库调拨单-修改', 'FormCKDBBILL', 'ToolButtonEDIT', '仓库调拨单-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000036', '00000003', 'QLT6400', '仓库调拨单-删除', 'FormCKDBBILL', 'ToolButtonDELETE', '仓库调拨单-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000037', '00000003', 'QLT6400', '仓库调拨单-记帐', 'FormCKDBBILL', 'ToolButton1', '仓库调拨单-记帐', 'J');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000038', '00000003', 'QLT6400', '仓库调拨单-取消记帐', 'FormCKDBBILL', 'ToolButton2', '仓库调拨单-取消记帐', 'C');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000039', '00000003', 'QLT6400', '仓库调拨单-打印', 'FormCKDBBILL', 'ToolButtonPRINT', '仓库调拨单-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000040', '00000003', 'QLT6400', '仓库调拨单-打印格式', 'FormCKDBBILL', 'ToolButtonPrintStyle', '仓库调拨单-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000041', '00000003', 'QLT6400', '仓库调拨单-导出', 'FormCKDBBILL', 'ToolButtonDataTo', '仓库调拨单-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000042', '00000004', 'QLT6400', '仓库盘点单-新增', 'FormCKPDBILL', 'ToolButtonNEW', '仓库盘点单-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000043', '00000004', 'QLT6400', '仓库盘点单-修改', 'FormCKPDBILL', 'ToolButtonEDIT', '仓库盘点单-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000044', '00000004', 'QLT6400', '仓库盘点单-删除', 'FormCKPDBILL', 'ToolButtonDELETE', '仓库盘点单-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000045', '00000004', 'QLT6400', '仓库盘点单-记帐', 'FormCKPDBILL', 'ToolButton1', '仓库盘点单-记帐', 'J');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000046', '00000004', 'QLT6400', '仓库盘点单-取消记帐', 'FormCKPDBILL', 'ToolButton2', '仓库盘点单-取消记帐', 'C');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000047', '00000004', 'QLT6400', '仓库盘点单-打印', 'FormCKPDBILL', 'ToolButtonPRINT', '仓库盘点单-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000048', '00000004', 'QLT6400', '仓库盘点单-打印格式', 'FormCKPDBILL', 'ToolButtonPrintStyle', '仓库盘点单-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000049', '00000004', 'QLT6400', '仓库盘点单-导出', 'FormCKPDBILL', 'ToolButtonDataTo', '仓库盘点单-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000050', '00000015', 'QLT6400', '库存初始化-新增', 'FormCSHBILL', 'ToolButtonNEW', '库存初始化-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000051', '00000015', 'QLT6400', '库存初始化-修改', 'FormCSHBILL', 'ToolButtonEDIT', '库存初始化-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000052', '00000015', 'QLT6400', '库存初始化-删除', 'FormCSHBILL', 'ToolButtonDELETE', '库存初始化-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000053', '00000015', 'QLT6400', '库存初始化-记帐', 'FormCSHBILL', 'ToolButton1', '库存初始化-记帐', 'J');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000054', '00000015', 'QLT6400', '库存初始化-取消记帐', 'FormCSHBILL', 'ToolButton2', '库存初始化-取消记帐', 'C');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000055', '00000015', 'QLT6400', '库存初始化-打印', 'FormCSHBILL', 'ToolButtonPRINT', '库存初始化-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000056', '00000015', 'QLT6400', '库存初始化-打印格式', 'FormCSHBILL', 'ToolButtonPrintStyle', '库存初始化-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000057', '00000015', 'QLT6400', '库存初始化-导出', 'FormCSHBILL', 'ToolButtonDataTo', '库存初始化-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000901', '00000004', 'QLT6400', '仓库盘点单-生成盘点单', 'FormCKPDBILL', 'ButtonCREAT', '仓库盘点单-生成盘点单', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000902', '00000015', 'QLT6400', '库存初始化-从货品资料导入单据', 'FormCSHBILL', 'ButtonFIND', '库存初始化-从货品资料导入单据', 'E');
-- The other protectable main-menu items (kind "H"), so that any of them can be denied.
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000058', '', 'QLT6400', '入库开单汇总表', 'FrmMain', 'N5', '统计报表查询-入库开单汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000059', '', 'QLT6400', '入库开单类别汇总表', 'FrmMain', 'N68', '统计报表查询-入库开单类别汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000060', '', 'QLT6400', '入库开单明细表', 'FrmMain', 'N77', '统计报表查询-入库开单明细表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000061', '', 'QLT6400', '出库开单汇总表', 'FrmMain', 'N63', '统计报表查询-出库开单汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000062', '', 'QLT6400', '出库开单类别汇总表', 'FrmMain', 'N69', '统计报表查询-出库开单类别汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000063', '', 'QLT6400', '出库开单明细表', 'FrmMain', 'N79', '统计报表查询-出库开单明细表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000064', '', 'QLT6400', '调拨开单汇总表', 'FrmMain', 'N66', '统计报表查询-调拨开单汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000065', '', 'QLT6400', '调拨开单类别汇总表', 'FrmMain', 'N72', '统计报表查询-调拨开单类别汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000066', '', 'QLT6400', '调拨开单明细表', 'FrmMain', 'N80', '统计报表查询-调拨开单明细表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000067', '', 'QLT6400', '盘点开单汇总表', 'FrmMain', 'N67', '统计报表查询-盘点开单汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000068', '', 'QLT6400', '盘点开单类别汇总表', 'FrmMain', 'N71', '统计报表查询-盘点开单类别汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000069', '', 'QLT6400', '盘点开单明细表', 'FrmMain', 'N82', '统计报表查询-盘点开单明细表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000070', '', 'QLT6400', '库存货品类别汇总表', 'FrmMain', 'N85', '统计报表查询-库存货品类别汇总表', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000071', '', 'QLT6400', '当前库存余额(货架号)', 'FrmMain', 'N86', '统计报表查询-当前库存余额(货架号)', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000072', '', 'QLT6400', '当前库存余额（货品类别）', 'FrmMain', 'N65', '统计报表查询-当前库存余额（货品类别）', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000073', '', 'QLT6400', '区域资料', 'FrmMain', 'N30', '基础资料-区域资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000074', '', 'QLT6400', '供应商资料', 'FrmMain', 'N31', '基础资料-供应商资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000075', '', 'QLT6400', '客户资料', 'FrmMain', 'N32', '基础资料-客户资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000076', '', 'QLT6400', '货品类别资料', 'FrmMain', 'N13', '基础资料-货品类别资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000077', '', 'QLT6400', '计量单位', 'FrmMain', 'N24', '基础资料-计量单位', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000078', '', 'QLT6400', '入库类别资料', 'FrmMain', 'N54', '基础资料-入库类别资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000079', '', 'QLT6400', '出库类别资料', 'FrmMain', 'N58', '基础资料-出库类别资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000080', '', 'QLT6400', '货架号资料', 'FrmMain', 'N11', '基础资料-货架号资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000081', '', 'QLT6400', '仓库与货架号对应关系', 'FrmMain', 'N16', '基础资料-仓库与货架号对应关系', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000082', '', 'QLT6400', '部门资料', 'FrmMain', 'N35', '基础资料-部门资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000083', '', 'QLT6400', '员工类型', 'FrmMain', 'N39', '基础资料-员工类型', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000084', '', 'QLT6400', '员工资料', 'FrmMain', 'N34', '基础资料-员工资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000085', '', 'QLT6400', '操作员资料', 'FrmMain', 'N7', '系统管理-操作员资料', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000086', '', 'QLT6400', '操作员授权', 'FrmMain', 'N97', '系统管理-操作员授权', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000087', '', 'QLT6400', '操作员密码设置', 'FrmMain', 'N8', '系统管理-操作员密码设置', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000088', '', 'QLT6400', '帐套选项', 'FrmMain', 'N94', '系统管理-帐套选项', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000089', '', 'QLT6400', '启用帐套', 'FrmMain', 'N93', '系统管理-启用帐套', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000090', '', 'QLT6400', '系统数据重建', 'FrmMain', 'N19', '系统管理-系统数据重建', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000091', '', 'QLT6400', '数据恢复', 'FrmMain', 'N70', '系统管理-数据恢复', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000092', '', 'QLT6400', '升级补丁', 'FrmMain', 'N92', '系统管理-升级补丁', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000093', '', 'QLT6400', '基础资料导入', 'FrmMain', 'N12', '系统管理-基础资料导入', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000094', '', 'QLT6400', '月末结帐', 'FrmMain', 'N88', '系统管理-月末结帐', 'H');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000095', '', 'QLT6400', '取消结帐', 'FrmMain', 'N89', '系统管理-取消结帐', 'H');
-- The stock windows' print, print-format and export buttons.
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000096', '00000011', 'QLT6400', '当前库存表-打印', 'FormSTORELEDGER', 'ToolButtonPRINT', '当前库存表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000097', '00000011', 'QLT6400', '当前库存表-打印格式', 'FormSTORELEDGER', 'ToolButtonPrintStyle', '当前库存表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000098', '00000011', 'QLT6400', '当前库存表-导出数据', 'FormSTORELEDGER', 'ToolButtonDataTo', '当前库存表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000099', '00000011', 'QLT6400', '当前库存表(货架号)-打印', 'FormSTORELEDGERHUOJIA', 'ToolButtonPRINT', '当前库存表(货架号)-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000100', '00000011', 'QLT6400', '当前库存表(货架号)-打印格式', 'FormSTORELEDGERHUOJIA', 'ToolButtonPrintStyle', '当前库存表(货架号)-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000101', '00000011', 'QLT6400', '当前库存表(货架号)-导出数据', 'FormSTORELEDGERHUOJIA', 'ToolButtonDataTo', '当前库存表(货架号)-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000102', '00000011', 'QLT6400', '当前库存（货品类别）-打印', 'FormSTORELEDGERLCODE', 'ToolButtonPRINT', '当前库存（货品类别）-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000103', '00000011', 'QLT6400', '当前库存（货品类别）-打印格式', 'FormSTORELEDGERLCODE', 'ToolButtonPrintStyle', '当前库存（货品类别）-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000104', '00000011', 'QLT6400', '当前库存（货品类别）-导出数据', 'FormSTORELEDGERLCODE', 'ToolButtonDataTo', '当前库存（货品类别）-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000105', '00000009', 'QLT6400', '库存汇总表-打印', 'FormSTOREHZB', 'ToolButtonPRINT', '库存汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000106', '00000009', 'QLT6400', '库存汇总表-打印格式', 'FormSTOREHZB', 'ToolButtonPrintStyle', '库存汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000107', '00000009', 'QLT6400', '库存汇总表-导出数据', 'FormSTOREHZB', 'ToolButtonDataTo', '库存汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000108', '00000009', 'QLT6400', '库存货品类别汇总表-打印', 'FormSTOREHZBLCODE', 'ToolButtonPRINT', '库存货品类别汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000109', '00000009', 'QLT6400', '库存货品类别汇总表-打印格式', 'FormSTOREHZBLCODE', 'ToolButtonPrintStyle', '库存货品类别汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000110', '00000009', 'QLT6400', '库存货品类别汇总表-导出数据', 'FormSTOREHZBLCODE', 'ToolButtonDataTo', '库存货品类别汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000111', '00000010', 'QLT6400', '库存明细表-打印', 'FormSTOREMXB', 'ToolButtonPRINT', '库存明细表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000112', '00000010', 'QLT6400', '库存明细表-打印格式', 'FormSTOREMXB', 'ToolButtonPrintStyle', '库存明细表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000113', '00000010', 'QLT6400', '库存明细表-导出数据', 'FormSTOREMXB', 'ToolButtonDataTo', '库存明细表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000114', '00000012', 'QLT6400', '库存报警-打印', 'DLGFormSTORELEDGER_BJ', 'BitBtnPRINT', '库存报警-打印', 'P');
-- The buttons of the bill report windows (queries, detail lists, goods and category summaries).
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000401', '00000005', 'QLT6400', '入库开单查询-查询', 'FormRKBILLCX', 'ToolButtonQUERY', '入库开单查询-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000402', '00000005', 'QLT6400', '入库开单查询-打印', 'FormRKBILLCX', 'ToolButtonPRINT', '入库开单查询-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000403', '00000005', 'QLT6400', '入库开单查询-打印格式', 'FormRKBILLCX', 'ToolButtonPRINTFORMAT', '入库开单查询-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000404', '00000005', 'QLT6400', '入库开单查询-导出数据', 'FormRKBILLCX', 'ToolButtonEXPORT', '入库开单查询-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000405', '00000005', 'QLT6400', '入库开单查询-单据', 'FormRKBILLCX', 'ToolButtonBILL', '入库开单查询-单据', 'B');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000406', '00000006', 'QLT6400', '出库开单查询-查询', 'FormCKBILLCX', 'ToolButtonQUERY', '出库开单查询-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000407', '00000006', 'QLT6400', '出库开单查询-打印', 'FormCKBILLCX', 'ToolButtonPRINT', '出库开单查询-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000408', '00000006', 'QLT6400', '出库开单查询-打印格式', 'FormCKBILLCX', 'ToolButtonPRINTFORMAT', '出库开单查询-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000409', '00000006', 'QLT6400', '出库开单查询-导出数据', 'FormCKBILLCX', 'ToolButtonEXPORT', '出库开单查询-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000410', '00000006', 'QLT6400', '出库开单查询-单据', 'FormCKBILLCX', 'ToolButtonBILL', '出库开单查询-单据', 'B');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000411', '00000007', 'QLT6400', '调拨开单查询-查询', 'FormDBBILLCX', 'ToolButtonQUERY', '调拨开单查询-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000412', '00000007', 'QLT6400', '调拨开单查询-打印', 'FormDBBILLCX', 'ToolButtonPRINT', '调拨开单查询-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000413', '00000007', 'QLT6400', '调拨开单查询-打印格式', 'FormDBBILLCX', 'ToolButtonPRINTFORMAT', '调拨开单查询-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000414', '00000007', 'QLT6400', '调拨开单查询-导出数据', 'FormDBBILLCX', 'ToolButtonEXPORT', '调拨开单查询-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000415', '00000007', 'QLT6400', '调拨开单查询-单据', 'FormDBBILLCX', 'ToolButtonBILL', '调拨开单查询-单据', 'B');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000416', '00000008', 'QLT6400', '盘点开单查询-查询', 'FormPDBILLCX', 'ToolButtonQUERY', '盘点开单查询-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000417', '00000008', 'QLT6400', '盘点开单查询-打印', 'FormPDBILLCX', 'ToolButtonPRINT', '盘点开单查询-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000418', '00000008', 'QLT6400', '盘点开单查询-打印格式', 'FormPDBILLCX', 'ToolButtonPRINTFORMAT', '盘点开单查询-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000419', '00000008', 'QLT6400', '盘点开单查询-导出数据', 'FormPDBILLCX', 'ToolButtonEXPORT', '盘点开单查询-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000420', '00000008', 'QLT6400', '盘点开单查询-单据', 'FormPDBILLCX', 'ToolButtonBILL', '盘点开单查询-单据', 'B');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000421', '00000058', 'QLT6400', '入库开单汇总表-汇总', 'FormRKHZTJB', 'ToolButtonQUERY', '入库开单汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000422', '00000058', 'QLT6400', '入库开单汇总表-打印', 'FormRKHZTJB', 'ToolButtonPRINT', '入库开单汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000423', '00000058', 'QLT6400', '入库开单汇总表-打印格式', 'FormRKHZTJB', 'ToolButtonPRINTFORMAT', '入库开单汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000424', '00000058', 'QLT6400', '入库开单汇总表-导出数据', 'FormRKHZTJB', 'ToolButtonEXPORT', '入库开单汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000425', '00000059', 'QLT6400', '入库开单类别汇总表-汇总', 'FormRKHZTJBLCODE', 'ToolButtonQUERY', '入库开单类别汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000426', '00000059', 'QLT6400', '入库开单类别汇总表-打印', 'FormRKHZTJBLCODE', 'ToolButtonPRINT', '入库开单类别汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000427', '00000059', 'QLT6400', '入库开单类别汇总表-打印格式', 'FormRKHZTJBLCODE', 'ToolButtonPRINTFORMAT', '入库开单类别汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000428', '00000059', 'QLT6400', '入库开单类别汇总表-导出数据', 'FormRKHZTJBLCODE', 'ToolButtonEXPORT', '入库开单类别汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000429', '00000060', 'QLT6400', '入库开单明细表-查询', 'FormRKMXB', 'ToolButtonQUERY', '入库开单明细表-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000430', '00000060', 'QLT6400', '入库开单明细表-打印', 'FormRKMXB', 'ToolButtonPRINT', '入库开单明细表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000431', '00000060', 'QLT6400', '入库开单明细表-打印格式', 'FormRKMXB', 'ToolButtonPRINTFORMAT', '入库开单明细表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000432', '00000060', 'QLT6400', '入库开单明细表-导出数据', 'FormRKMXB', 'ToolButtonEXPORT', '入库开单明细表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000433', '00000061', 'QLT6400', '出库开单汇总表-汇总', 'FormCKHZTJB', 'ToolButtonQUERY', '出库开单汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000434', '00000061', 'QLT6400', '出库开单汇总表-打印', 'FormCKHZTJB', 'ToolButtonPRINT', '出库开单汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000435', '00000061', 'QLT6400', '出库开单汇总表-打印格式', 'FormCKHZTJB', 'ToolButtonPRINTFORMAT', '出库开单汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000436', '00000061', 'QLT6400', '出库开单汇总表-导出数据', 'FormCKHZTJB', 'ToolButtonEXPORT', '出库开单汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000437', '00000062', 'QLT6400', '出库开单类别汇总表-汇总', 'FormCKHZTJBLCODE', 'ToolButtonQUERY', '出库开单类别汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000438', '00000062', 'QLT6400', '出库开单类别汇总表-打印', 'FormCKHZTJBLCODE', 'ToolButtonPRINT', '出库开单类别汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000439', '00000062', 'QLT6400', '出库开单类别汇总表-打印格式', 'FormCKHZTJBLCODE', 'ToolButtonPRINTFORMAT', '出库开单类别汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000440', '00000062', 'QLT6400', '出库开单类别汇总表-导出数据', 'FormCKHZTJBLCODE', 'ToolButtonEXPORT', '出库开单类别汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000441', '00000063', 'QLT6400', '出库开单明细表-查询', 'FormCKMXB', 'ToolButtonQUERY', '出库开单明细表-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000442', '00000063', 'QLT6400', '出库开单明细表-打印', 'FormCKMXB', 'ToolButtonPRINT', '出库开单明细表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000443', '00000063', 'QLT6400', '出库开单明细表-打印格式', 'FormCKMXB', 'ToolButtonPRINTFORMAT', '出库开单明细表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000444', '00000063', 'QLT6400', '出库开单明细表-导出数据', 'FormCKMXB', 'ToolButtonEXPORT', '出库开单明细表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000445', '00000064', 'QLT6400', '调拨开单汇总表-汇总', 'FormDBHZTJB', 'ToolButtonQUERY', '调拨开单汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000446', '00000064', 'QLT6400', '调拨开单汇总表-打印', 'FormDBHZTJB', 'ToolButtonPRINT', '调拨开单汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000447', '00000064', 'QLT6400', '调拨开单汇总表-打印格式', 'FormDBHZTJB', 'ToolButtonPRINTFORMAT', '调拨开单汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000448', '00000064', 'QLT6400', '调拨开单汇总表-导出数据', 'FormDBHZTJB', 'ToolButtonEXPORT', '调拨开单汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000449', '00000065', 'QLT6400', '调拨开单类别汇总表-汇总', 'FormDBHZTJBLCODE', 'ToolButtonQUERY', '调拨开单类别汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000450', '00000065', 'QLT6400', '调拨开单类别汇总表-打印', 'FormDBHZTJBLCODE', 'ToolButtonPRINT', '调拨开单类别汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000451', '00000065', 'QLT6400', '调拨开单类别汇总表-打印格式', 'FormDBHZTJBLCODE', 'ToolButtonPRINTFORMAT', '调拨开单类别汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000452', '00000065', 'QLT6400', '调拨开单类别汇总表-导出数据', 'FormDBHZTJBLCODE', 'ToolButtonEXPORT', '调拨开单类别汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000453', '00000066', 'QLT6400', '调拨开单明细表-查询', 'FormDBMXB', 'ToolButtonQUERY', '调拨开单明细表-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000454', '00000066', 'QLT6400', '调拨开单明细表-打印', 'FormDBMXB', 'ToolButtonPRINT', '调拨开单明细表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000455', '00000066', 'QLT6400', '调拨开单明细表-打印格式', 'FormDBMXB', 'ToolButtonPRINTFORMAT', '调拨开单明细表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000456', '00000066', 'QLT6400', '调拨开单明细表-导出数据', 'FormDBMXB', 'ToolButtonEXPORT', '调拨开单明细表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000457', '00000067', 'QLT6400', '盘点开单汇总表-汇总', 'FormPDHZTJB', 'ToolButtonQUERY', '盘点开单汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000458', '00000067', 'QLT6400', '盘点开单汇总表-打印', 'FormPDHZTJB', 'ToolButtonPRINT', '盘点开单汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000459', '00000067', 'QLT6400', '盘点开单汇总表-打印格式', 'FormPDHZTJB', 'ToolButtonPRINTFORMAT', '盘点开单汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000460', '00000067', 'QLT6400', '盘点开单汇总表-导出数据', 'FormPDHZTJB', 'ToolButtonEXPORT', '盘点开单汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000461', '00000068', 'QLT6400', '盘点开单类别汇总表-汇总', 'FormPDHZTJBLCODE', 'ToolButtonQUERY', '盘点开单类别汇总表-汇总', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000462', '00000068', 'QLT6400', '盘点开单类别汇总表-打印', 'FormPDHZTJBLCODE', 'ToolButtonPRINT', '盘点开单类别汇总表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000463', '00000068', 'QLT6400', '盘点开单类别汇总表-打印格式', 'FormPDHZTJBLCODE', 'ToolButtonPRINTFORMAT', '盘点开单类别汇总表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000464', '00000068', 'QLT6400', '盘点开单类别汇总表-导出数据', 'FormPDHZTJBLCODE', 'ToolButtonEXPORT', '盘点开单类别汇总表-导出数据', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000465', '00000069', 'QLT6400', '盘点开单明细表-查询', 'FormPDMXB', 'ToolButtonQUERY', '盘点开单明细表-查询', 'Q');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000466', '00000069', 'QLT6400', '盘点开单明细表-打印', 'FormPDMXB', 'ToolButtonPRINT', '盘点开单明细表-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000467', '00000069', 'QLT6400', '盘点开单明细表-打印格式', 'FormPDMXB', 'ToolButtonPRINTFORMAT', '盘点开单明细表-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000468', '00000069', 'QLT6400', '盘点开单明细表-导出数据', 'FormPDMXB', 'ToolButtonEXPORT', '盘点开单明细表-导出数据', 'D');
-- The maintenance commands: system data rebuild, restore, the upgrade window and its button.
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000469', '00000092', 'QLT6400', '升级补丁-升级数据库帐套', 'FormUpgradeDB', 'BitBtnUpgrade', '升级补丁-升级数据库帐套', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000950', '00000093', 'QLT6400', '基础资料导入-下一步', 'formDatainto', 'BitBtnNext', '基础资料导入-下一步', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000951', '00000093', 'QLT6400', '基础资料导入-上一步', 'formDatainto', 'BitBtnPrior', '基础资料导入-上一步', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000952', '00000093', 'QLT6400', '基础资料导入-匹配', 'formDatainto', 'BitBtnPair', '基础资料导入-匹配', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000953', '00000093', 'QLT6400', '基础资料导入-删除匹配', 'formDatainto', 'MenuPairDelete', '基础资料导入-删除匹配', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000954', '00000093', 'QLT6400', '基础资料导入-删除记录', 'formDatainto', 'MenuDelete', '基础资料导入-删除记录', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000955', '00000093', 'QLT6400', '基础资料导入-保存记录', 'formDatainto', 'MenuSave', '基础资料导入-保存记录', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000956', '00000093', 'QLT6400', '基础资料导入-保存为EXCEL', 'formDatainto', 'MenuSaveExcel', '基础资料导入-保存为EXCEL', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000957', '00000093', 'QLT6400', '基础资料导入-检查内部重复', 'formDatainto', 'MenuCheck', '基础资料导入-检查内部重复', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000958', '00000093', 'QLT6400', '基础资料导入-打印', 'formDatainto', 'MenuPrint', '基础资料导入-打印', 'E');
-- Master-data windows: the remaining items of the 基础资料 menu (kind "H"), then the
-- protectable buttons of the goods, client, vendor, store, shelf, assignment and employee windows.
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000313', '00000013', 'QLT6400', '货品资料-新增', 'FormGOODS', 'ToolButtonNEW', '货品资料-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000314', '00000013', 'QLT6400', '货品资料-修改', 'FormGOODS', 'ToolButtonEDIT', '货品资料-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000315', '00000013', 'QLT6400', '货品资料-删除', 'FormGOODS', 'ToolButtonDELETE', '货品资料-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000316', '00000013', 'QLT6400', '货品资料-打印', 'FormGOODS', 'ToolButtonPRINT', '货品资料-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000317', '00000013', 'QLT6400', '货品资料-打印格式', 'FormGOODS', 'ToolButtonPRINTFORMAT', '货品资料-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000318', '00000013', 'QLT6400', '货品资料-导出', 'FormGOODS', 'ToolButtonEXPORT', '货品资料-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000319', '00000075', 'QLT6400', '客户资料-新增', 'FormClient', 'ToolButtonNEW', '客户资料-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000320', '00000075', 'QLT6400', '客户资料-修改', 'FormClient', 'ToolButtonEDIT', '客户资料-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000321', '00000075', 'QLT6400', '客户资料-删除', 'FormClient', 'ToolButtonDELETE', '客户资料-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000322', '00000075', 'QLT6400', '客户资料-打印', 'FormClient', 'ToolButtonPRINT', '客户资料-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000323', '00000075', 'QLT6400', '客户资料-打印格式', 'FormClient', 'ToolButtonPRINTFORMAT', '客户资料-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000324', '00000075', 'QLT6400', '客户资料-导出', 'FormClient', 'ToolButtonEXPORT', '客户资料-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000325', '00000074', 'QLT6400', '供应商资料-新增', 'FormVENDOR', 'ToolButtonNEW', '供应商资料-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000326', '00000074', 'QLT6400', '供应商资料-修改', 'FormVENDOR', 'ToolButtonEDIT', '供应商资料-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000327', '00000074', 'QLT6400', '供应商资料-删除', 'FormVENDOR', 'ToolButtonDELETE', '供应商资料-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000328', '00000074', 'QLT6400', '供应商资料-打印', 'FormVENDOR', 'ToolButtonPRINT', '供应商资料-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000329', '00000074', 'QLT6400', '供应商资料-打印格式', 'FormVENDOR', 'ToolButtonPRINTFORMAT', '供应商资料-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000330', '00000074', 'QLT6400', '供应商资料-导出', 'FormVENDOR', 'ToolButtonEXPORT', '供应商资料-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000331', '00000014', 'QLT6400', '仓库资料-新增', 'FormSTORE', 'ToolButtonNEW', '仓库资料-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000332', '00000014', 'QLT6400', '仓库资料-修改', 'FormSTORE', 'ToolButtonEDIT', '仓库资料-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000333', '00000014', 'QLT6400', '仓库资料-删除', 'FormSTORE', 'ToolButtonDELETE', '仓库资料-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000334', '00000014', 'QLT6400', '仓库资料-打印', 'FormSTORE', 'ToolButtonPRINT', '仓库资料-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000335', '00000014', 'QLT6400', '仓库资料-打印格式', 'FormSTORE', 'ToolButtonPRINTFORMAT', '仓库资料-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000336', '00000014', 'QLT6400', '仓库资料-导出', 'FormSTORE', 'ToolButtonEXPORT', '仓库资料-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000337', '00000080', 'QLT6400', '货架号资料-新增', 'FormHUOJIA', 'ToolButtonNEW', '货架号资料-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000338', '00000080', 'QLT6400', '货架号资料-修改', 'FormHUOJIA', 'ToolButtonEDIT', '货架号资料-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000339', '00000080', 'QLT6400', '货架号资料-删除', 'FormHUOJIA', 'ToolButtonDELETE', '货架号资料-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000340', '00000080', 'QLT6400', '货架号资料-打印', 'FormHUOJIA', 'ToolButtonPRINT', '货架号资料-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000341', '00000080', 'QLT6400', '货架号资料-打印格式', 'FormHUOJIA', 'ToolButtonPRINTFORMAT', '货架号资料-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000342', '00000080', 'QLT6400', '货架号资料-导出', 'FormHUOJIA', 'ToolButtonEXPORT', '货架号资料-导出', 'D');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000343', '00000081', 'QLT6400', '仓库与货架号对应关系-增加一行', 'FormSTOREHUOJIA', 'BitBtnADD', '仓库与货架号对应关系-增加一行', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000344', '00000081', 'QLT6400', '仓库与货架号对应关系-删除一行', 'FormSTOREHUOJIA', 'BitBtnDELETE', '仓库与货架号对应关系-删除一行', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000345', '00000084', 'QLT6400', '员工资料-新增', 'FormEMPLOY', 'ToolButtonNEW', '员工资料-新增', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000346', '00000084', 'QLT6400', '员工资料-修改', 'FormEMPLOY', 'ToolButtonEDIT', '员工资料-修改', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000347', '00000084', 'QLT6400', '员工资料-删除', 'FormEMPLOY', 'ToolButtonDELETE', '员工资料-删除', 'E');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000348', '00000084', 'QLT6400', '员工资料-打印', 'FormEMPLOY', 'ToolButtonPRINT', '员工资料-打印', 'P');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000349', '00000084', 'QLT6400', '员工资料-打印格式', 'FormEMPLOY', 'ToolButtonPRINTFORMAT', '员工资料-打印格式', 'X');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type) VALUES ('00000350', '00000084', 'QLT6400', '员工资料-导出', 'FormEMPLOY', 'ToolButtonEXPORT', '员工资料-导出', 'D');
INSERT INTO KEYVALUETABLE (TABLENAME, KEYVALUE, KEYVALUE00) VALUES ('FUNCTIONM', 469, 0);
INSERT INTO Security (UserId, Function_Id, CanAccess, Parent_Function_Id, CONTROL_TYPE)
  SELECT '0001', Function_Id, 1, Parent_Function_Id, Control_Type FROM FunctionM;
----------ENDFLAG
-- Protectable buttons of the period windows (kind "E"), each under its main-menu item; the menu
-- items themselves are added here when the account set does not list them yet. Their close
-- buttons are left out: the windows have no other way to be closed.
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000088', '', 'QLT6400', '帐套选项', 'FrmMain', 'N94', '系统管理-帐套选项', 'H'
  WHERE NOT EXISTS (SELECT 1 FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N94');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000089', '', 'QLT6400', '启用帐套', 'FrmMain', 'N93', '系统管理-启用帐套', 'H'
  WHERE NOT EXISTS (SELECT 1 FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N93');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000094', '', 'QLT6400', '月末结帐', 'FrmMain', 'N88', '系统管理-月末结帐', 'H'
  WHERE NOT EXISTS (SELECT 1 FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N88');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000095', '', 'QLT6400', '取消结帐', 'FrmMain', 'N89', '系统管理-取消结帐', 'H'
  WHERE NOT EXISTS (SELECT 1 FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N89');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000801', Function_Id, 'QLT6400', '月末结帐-本月结帐', 'FrmYueJie', 'BitBtnYueJie', '月末结帐-本月结帐', 'E'
  FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N88'
    AND NOT EXISTS (SELECT 1 FROM FunctionM X WHERE X.Function_Id = '00000801');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000802', Function_Id, 'QLT6400', '取消结帐-取消结帐', 'FrmYueJieDel', 'BitBtnYueJieDel', '取消结帐-取消结帐', 'E'
  FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N89'
    AND NOT EXISTS (SELECT 1 FROM FunctionM X WHERE X.Function_Id = '00000802');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000803', Function_Id, 'QLT6400', '重算本期成本-执行重算', 'FrmSTORE_Calculate_Aprice', 'BitBtnCalculate', '重算本期成本-执行重算', 'E'
  FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N2'
    AND NOT EXISTS (SELECT 1 FROM FunctionM X WHERE X.Function_Id = '00000803');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000804', Function_Id, 'QLT6400', '启用帐套-启用帐套', 'FORMSTART', 'BitBtnStart', '启用帐套-启用帐套', 'E'
  FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N93'
    AND NOT EXISTS (SELECT 1 FROM FunctionM X WHERE X.Function_Id = '00000804');
INSERT INTO FunctionM (Function_Id, Parent_Function_Id, Program_Name, Function_Desc, Control_Owner, Control_Name, Control_Desc, Control_Type)
  SELECT '00000805', Function_Id, 'QLT6400', '帐套选项-确定', 'FORMQLTSET', 'BitBtnOK', '帐套选项-确定', 'E'
  FROM FunctionM WHERE Control_Owner = 'FrmMain' AND Control_Name = 'N94'
    AND NOT EXISTS (SELECT 1 FROM FunctionM X WHERE X.Function_Id = '00000805');
INSERT INTO Security (UserId, Function_Id, CanAccess, Parent_Function_Id, CONTROL_TYPE)
  SELECT '0001', F.Function_Id, 1, F.Parent_Function_Id, F.Control_Type FROM FunctionM F
  WHERE NOT EXISTS (SELECT 1 FROM Security S WHERE S.UserId = '0001' AND S.Function_Id = F.Function_Id);
-- New functions are numbered after the highest one listed.
UPDATE KEYVALUETABLE SET KEYVALUE = (SELECT MAX(CAST(Function_Id AS INTEGER)) FROM FunctionM)
  WHERE TABLENAME = 'FUNCTIONM' AND KEYVALUE < (SELECT MAX(CAST(Function_Id AS INTEGER)) FROM FunctionM);
----------ENDFLAG
