#include <gtest/gtest.h>

#include "odbctest.hpp"

TEST(Transaction, DefaultsWithoutADriver) {
  WTransaction t;
  EXPECT_EQ(t.GetDriver(), nullptr);
  EXPECT_STREQ(t.GetDBMSName().GetAnsiText(), "ODBC");
  EXPECT_EQ(t.GetAccessMode(), -1);
  EXPECT_EQ(t.GetIsolationLevel(), -1);
  EXPECT_EQ(t.GetLoginPrompt(), 3);
  EXPECT_EQ(t.GetMaxOptionIndex(), 0);
  EXPECT_EQ(t.GetNumericOption(102), -1);
  EXPECT_FALSE(t.GetAutoCommit());
  EXPECT_FALSE(t.GetConnected());
  EXPECT_TRUE(t.GetUserid().GetNull());
  EXPECT_TRUE(t.GetStringOption(105).GetNull());
  EXPECT_FALSE(t.SetUserid(WString("u")));
  EXPECT_FALSE(t.Commit());
  EXPECT_FALSE(t.Rollback());
  EXPECT_TRUE(t.Disconnect());
  EXPECT_FALSE(t.GetLastError(nullptr, nullptr, nullptr));
  EXPECT_TRUE(t.Destroy());
}

TEST(Transaction, DBMSNameChoosesTheDriver) {
  struct Case {
    const char* name;
    bool made;
  } cases[] = {{"odbc", true}, {"Informix", false}, {"", false}};
  for (const Case& c : cases) {
    WTransaction t;
    EXPECT_EQ(t.SetDBMSName(WString(c.name)), c.made) << c.name;
    EXPECT_EQ(t.GetDriver() != nullptr, c.made) << c.name;
    // A name that makes no driver never stays stored; a made driver reports its
    // own name.
    EXPECT_STREQ(t.GetDBMSName().GetAnsiText(), "ODBC") << c.name;
  }
  WTransaction t;
  ASSERT_TRUE(t.SetDBMSName(WString("ODBC")));
  WTransaction* driver = t.GetDriver();
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(driver->IsDerivedFrom(WODBCTransaction::ClassID()));
  EXPECT_TRUE(t.SetDBMSName(WString("Odbc")));  // same name: the driver stays
  EXPECT_EQ(t.GetDriver(), driver);
  EXPECT_FALSE(t.SetDBMSName(WString("Other")));
  EXPECT_EQ(t.GetDriver(), driver);
  EXPECT_STREQ(t.GetDBMSName().GetAnsiText(), "ODBC");
  EXPECT_TRUE(t.Create());
  EXPECT_EQ(t.GetDriver(), driver);
  EXPECT_EQ(t.GetMaxOptionIndex(), 11);
}

TEST(Transaction, QueryListAndReallocation) {
  WTransaction t;
  WQuery a, b, c;
  EXPECT_FALSE(t.AddQuery(nullptr));
  EXPECT_FALSE(t.RemoveQuery(nullptr));
  ASSERT_TRUE(t.SetDBMSName(WString("ODBC")));
  for (WQuery* q : {&a, &b, &c}) ASSERT_TRUE(q->SetTransactionObject(&t));
  EXPECT_FALSE(t.AddQuery(&a));             // already listed
  EXPECT_TRUE(a.SetTransactionObject(&t));  // same transaction: nothing re-made

  // A new driver: every query stays attached in its order, against the new
  // driver.
  ASSERT_TRUE(t.AllocateTransaction());
  EXPECT_NE(t.GetDriver(), nullptr);
  for (WQuery* q : {&a, &b, &c}) {
    EXPECT_EQ(q->GetTransactionObject(), &t);
    EXPECT_EQ(q->GetBindPolicy(), 1);  // a driver query exists
  }
  // Order: removing all detaches them last first; the list then is empty.
  EXPECT_TRUE(t.RemoveAllQueries());
  for (WQuery* q : {&a, &b, &c}) EXPECT_EQ(q->GetTransactionObject(), nullptr);
  EXPECT_FALSE(t.RemoveQuery(&a));
}

TEST(Transaction, ConnectEventsReachQueriesLastAttachedFirst) {
  odbctest::Database db("sqlite");
  WTransaction t;
  WQuery a, b;
  odbctest::EventLog log;
  std::vector<WObject*> order;
  struct Order : WObject {
    std::vector<WObject*>* seen;
    WBool On(WObject* source, WEventData*) {
      seen->push_back(source);
      return false;
    }
  } recorder;
  recorder.seen = &order;
  for (WQuery* q : {&a, &b}) {
    q->SetEventHandler(ConnectEvent, &recorder, W_EVENT_HANDLER(&Order::On));
    q->SetEventHandler(DisconnectEvent, &recorder, W_EVENT_HANDLER(&Order::On));
  }
  db.Configure(t);
  ASSERT_TRUE(a.SetTransactionObject(&t));
  ASSERT_TRUE(b.SetTransactionObject(&t));
  ASSERT_TRUE(odbctest::Connect(t, db));
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], &b);
  EXPECT_EQ(order[1], &a);
  EXPECT_NE(a.GetHandle(), 0UL);
  EXPECT_NE(b.GetHandle(), 0UL);

  // A query attached to a connected transaction gets its statement (and event)
  // at once.
  WQuery late;
  late.SetEventHandler(ConnectEvent, &recorder, W_EVENT_HANDLER(&Order::On));
  ASSERT_TRUE(late.SetTransactionObject(&t));
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[2], &late);

  order.clear();
  EXPECT_TRUE(t.Disconnect());
  EXPECT_FALSE(t.GetConnected());
  ASSERT_EQ(order.size(), 2u);  // late has no DisconnectEvent handler
  EXPECT_EQ(order[0], &b);
  EXPECT_EQ(order[1], &a);
  EXPECT_EQ(a.GetHandle(), 0UL);
  EXPECT_TRUE(t.Disconnect());  // not connected: nothing happens
  EXPECT_EQ(order.size(), 2u);
}

TEST(Transaction, ConnectBeforeCreateFailsNamingTheCause) {
  // The settings of a transaction never created are refused; connecting then fails with the
  // library's own error, not the driver manager's report of a missing data source (IM002).
  odbctest::Database db("sqlite");
  WTransaction t;
  EXPECT_FALSE(t.SetDataSource(WString("vxsqlite")));
  EXPECT_FALSE(t.SetConnectParams(WString("Database=x;")));
  EXPECT_FALSE(t.SetLoginPrompt(0));
  EXPECT_FALSE(t.Connect());
  EXPECT_FALSE(t.GetConnected());
  WString message, state;
  ASSERT_TRUE(t.GetLastError(nullptr, &message, &state));
  ASSERT_NE(message.GetAnsiText(), nullptr);
  EXPECT_NE(std::string(message.GetAnsiText()).find("Create"), std::string::npos);
  EXPECT_TRUE(state.GetEmpty());
  // Connect made the driver: the settings now take and the connection is made.
  db.Configure(t);
  EXPECT_TRUE(t.Connect());
  EXPECT_TRUE(t.GetConnected());
}
