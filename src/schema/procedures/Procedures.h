#pragma once

namespace sd::schema {

// Registers every procedure of the account database with the data layer's procedure registry
// (names without regard to case; "NAME;1" is the same procedure). Safe to call more than once.
void registerProcedures();

} // namespace sd::schema
