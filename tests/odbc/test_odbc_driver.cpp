#include <gtest/gtest.h>

#include <vexmol/wodbcdrv.hpp>

#include "odbctest.hpp"

TEST(ODBCDriver, LoadSharesOneObjectPerNameComparedWithCase) {
  WODBCDriver* first = WODBCDriver::Load(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(WODBCDriver::Load(nullptr), first);
  EXPECT_EQ(WODBCDriver::Load("ODBC32"), first);
  EXPECT_STREQ(first->GetName().GetAnsiText(), "ODBC32");
  int count = WODBCDriver::Drivers.GetCount();

  // Another letter case is another name: a second object over the same module.
  WODBCDriver* lower = WODBCDriver::Load("odbc32");
  ASSERT_NE(lower, nullptr);
  EXPECT_NE(lower, first);
  EXPECT_EQ(WODBCDriver::Drivers.GetCount(), count + 1);
  EXPECT_EQ(WODBCDriver::Drivers[count], lower);

  EXPECT_FALSE(WODBCDriver::Unload("NeverLoaded"));
  EXPECT_TRUE(WODBCDriver::Unload("odbc32"));
  EXPECT_EQ(WODBCDriver::Drivers.GetCount(), count);
  EXPECT_TRUE(WODBCDriver::Unload(nullptr));
  EXPECT_EQ(WODBCDriver::Drivers.Index(first), -1);
  EXPECT_FALSE(WODBCDriver::Unload("ODBC32"));
  // The module is still usable through a new object.
  EXPECT_NE(WODBCDriver::Load("ODBC32"), nullptr);
}

TEST(ODBCDriver, ModuleThatCannotBeLoadedGivesNull) {
  EXPECT_EQ(WODBCDriver::Load("vexmol-no-such-driver-manager"), nullptr);
  EXPECT_FALSE(WODBCDriver::Unload("vexmol-no-such-driver-manager"));
}

TEST(ODBCDriver, EnvironmentIsSharedByCount) {
  WODBCDriver* driver = WODBCDriver::Load(nullptr);
  ASSERT_NE(driver, nullptr);
  void* env = driver->ReferenceEnvironment();
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(driver->ReferenceEnvironment(), env);
  EXPECT_TRUE(driver->UnreferenceEnvironment());
  // Still held once: a connection can be allocated on it.
  void* dbc = nullptr;
  EXPECT_EQ(driver->SQLAllocConnect(env, &dbc), 0);
  EXPECT_EQ(driver->SQLFreeConnect(dbc), 0);
  EXPECT_TRUE(driver->UnreferenceEnvironment());
  EXPECT_TRUE(driver->UnreferenceEnvironment());  // nothing left: still true
  // The next user allocates afresh.
  void* again = driver->ReferenceEnvironment();
  EXPECT_NE(again, nullptr);
  EXPECT_TRUE(driver->UnreferenceEnvironment());
}

TEST(ODBCDriver, ForwardersCallTheDriverManager) {
  WODBCDriver* driver = WODBCDriver::Load(nullptr);
  ASSERT_NE(driver, nullptr);
  void* env = driver->ReferenceEnvironment();
  ASSERT_NE(env, nullptr);
  // SQLDataSources reaches the test's odbc.ini through the driver manager.
  unsigned char name[256], description[256];
  short nameLength = 0, descriptionLength = 0;
  bool sawSqlite = false;
  short rc = driver->SQLDataSources(env, 2, name, sizeof(name), &nameLength, description,
                                    sizeof(description), &descriptionLength);
  while (rc == 0 || rc == 1) {
    if (strcmp(reinterpret_cast<char*>(name), "vxsqlite") == 0) sawSqlite = true;
    rc = driver->SQLDataSources(env, 1, name, sizeof(name), &nameLength, description,
                                sizeof(description), &descriptionLength);
  }
  EXPECT_EQ(rc, 100);
  EXPECT_TRUE(sawSqlite);
  // A call on an invalid handle answers the driver manager's own code.
  EXPECT_EQ(driver->SQLFreeStmt(nullptr, 0), -2);
  driver->UnreferenceEnvironment();
}

TEST(ODBCDriver, MissingExportAnswersErrorWithoutACall) {
  // A module without any ODBC export: every slot stays null.
  WODBCDriver* none = WODBCDriver::Load("KERNEL32");
  ASSERT_NE(none, nullptr);
  unsigned long rows = 7;
  unsigned short status[2] = {9, 9};
  EXPECT_EQ(none->SQLExtendedFetch(nullptr, 1, 0, &rows, status), -1);
  EXPECT_EQ(rows, 7UL);
  EXPECT_EQ(status[0], 9);
  EXPECT_EQ(none->ReferenceEnvironment(),
            nullptr);  // SQLAllocEnv fails: no user counted
  EXPECT_EQ(none->ReferenceEnvironment(), nullptr);
  EXPECT_TRUE(none->UnreferenceEnvironment());
  EXPECT_TRUE(WODBCDriver::Unload("KERNEL32"));
  EXPECT_NE(GetModuleHandleA("KERNEL32"), nullptr);
}
