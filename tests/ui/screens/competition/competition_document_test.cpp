// The open competition without widgets: loading, saving after the pause, notices, viewers, leaving.
#include "ui/screens/competition/competition_document.h"

#include "data/host/key_value_storage.h"
#include "data/sync/local_edits.h"
#include "support/memory_record_store.h"
#include "data/sync/session.h"
#include "data/sync/sync_status.h"
#include "data/sync/write_queue.h"
#include "support/manual_clock.h"
#include "support/store_records.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace kelvora {
namespace {

using test::waitFor;

// The memory store, whose reads can also be made to fail.
class TestStore : public test::MemoryRecordStore {
 public:
  // Looked at on each get, so a test can switch it between two opens. Writes and direct access to
  // the records map work on while it is set.
  bool failReads = false;

  void get(const std::string& id, StoreCallback<std::optional<CompetitionRecord>> done) override {
    if (!failReads) {
      MemoryRecordStore::get(id, std::move(done));
      return;
    }
    // The error is posted to the application's event loop instead of being answered inside get.
    // The caller's get has therefore returned before its callback runs, and the loop must turn
    // (settle does that) for the error to arrive.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done)] {
          done(StoreResult<std::optional<CompetitionRecord>>(HostError{QStringLiteral("broken")}));
        },
        Qt::QueuedConnection);
  }
};

// Each call builds an equal record, which the viewer test relies on when it compares the document
// with a fresh one. The venue "Old" is the mark by which tests tell the stored state from an edit.
CompetitionRecord storedRecord() {
  CompetitionRecord record = test::laidOutRecord("c1", 0, {.teams = 4, .days = 2, .withCatches = false});
  record.competition.venue = "Old";
  return record;
}

// The venue is captured by value, so the change can outlive the argument. It works on a copy of
// the competition it is handed and touches nothing but the venue, so other fields edited in
// between survive.
CompetitionChange setVenue(std::string venue) {
  return [venue](const Competition& old) {
    Competition next = old;
    next.venue = venue;
    return next;
  };
}

class CompetitionDocumentTest : public ::testing::Test {
 protected:
  CompetitionDocumentTest() { logIn("scorer"); }

  // Also used in the middle of a test to swap the session under an open document. The role must be
  // one that User::fromJson accepts, since its result is dereferenced at once.
  void logIn(const char* role) {
    sessions.setSession(Session{QStringLiteral("token"),
                                *User::fromJson(Json{{"id", 1}, {"name", "Sam"}, {"role", role}}),
                                QStringLiteral("http://127.0.0.1:1")});
  }

  // The settle lets the first read answer, so the returned document is past loading: shown,
  // unreadable, or waiting on the callback in pendingDownload.
  std::unique_ptr<CompetitionDocument> open(const std::string& id = "c1") {
    CompetitionDocument::Parts parts{clock, store, edits, queue, sessions, notices,
                                     [this](const std::string&, auto done) {
                                       // The download does not answer by itself. The request is
                                       // counted and its callback kept, so the test decides when
                                       // it ends, with which record, and whether the document
                                       // still exists by then.
                                       ++downloads;
                                       pendingDownload = std::move(done);
                                     }};
    auto document = std::make_unique<CompetitionDocument>(std::move(parts), id);
    settle();
    return document;
  }

  // Lets every queued write and every store answer arrive.
  void settle() {
    // Waits for the queue first, then turns the loop a few times because one answer may post
    // another, then waits again because an answer may have queued a write. The manual clock stands
    // still throughout, so a running save delay does not fire here. A failed ASSERT leaves just
    // this helper, not the test.
    ASSERT_TRUE(waitFor([&] { return queue.isIdle(); }));
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(waitFor([&] { return queue.isIdle(); }));
  }

  // Reads the map directly, past get, so it needs no event loop and also works while reads fail.
  // No record gives nullopt, which differs from any venue.
  std::optional<std::string> storedVenue() const {
    const auto it = store.records.find("c1");
    if (it == store.records.end()) return std::nullopt;
    return it->second.competition.venue;
  }

  // Members are built from top to bottom: edits takes store, queue and clock, and sessions takes
  // storage, so those must stay declared above them.
  test::ManualClock clock;
  TestStore store;
  WriteQueue queue;
  LocalEdits edits{store, queue, clock, LocalEdits::Wiring{[] { return false; }, [](int) {}}};
  MemoryKeyValueStorage storage;
  SessionState sessions{nullptr, storage};
  DataChangedNotices notices;
  int downloads = 0;
  std::function<void(std::optional<CompetitionRecord>)> pendingDownload;
};

TEST_F(CompetitionDocumentTest, OpensFromTheStoreOrTheServer) {
  using Status = CompetitionDocument::Status;
  struct Case {
    const char* name;
    bool stored;
    bool readFails;
    bool onServer;
    Status status;
    int downloads;
  };
  // The last row has the record on the server too, yet expects 0 downloads: a read error must not
  // be mistaken for a missing record, or a server copy could replace local work that merely failed
  // to load.
  const Case cases[] = {
      {"stored", true, false, false, Status::shown, 0},
      {"only on the server", false, false, true, Status::shown, 1},
      {"nowhere", false, false, false, Status::failed, 1},
      {"stored but unreadable", true, true, true, Status::unreadable, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.records.clear();
    if (c.stored) store.records["c1"] = storedRecord();
    store.failReads = c.readFails;
    downloads = 0;
    // The unreadable row asks for no download. Without this reset it would find the callback left
    // by the row before and fire it.
    pendingDownload = nullptr;
    auto document = open();
    if (pendingDownload) {
      EXPECT_EQ(document->status(), Status::downloading);
      pendingDownload(c.onServer ? std::optional(storedRecord()) : std::nullopt);
    }
    EXPECT_EQ(document->status(), c.status);
    EXPECT_EQ(downloads, c.downloads);
    EXPECT_EQ(document->record().has_value(), c.status == Status::shown);
    if (document->record()) {
      // base is the state last agreed with the store, so a document just opened has no difference
      // between the two.
      EXPECT_EQ(document->record(), document->base());
      EXPECT_FALSE(document->results().teams.empty());
    }
  }
}

TEST_F(CompetitionDocumentTest, ADownloadEndingAfterLeavingIsDiscarded) {
  auto document = open();
  ASSERT_TRUE(pendingDownload);
  // The callback lives in the fixture and outlives the document, so it must notice by itself that
  // its document has been destroyed.
  document.reset();
  pendingDownload(storedRecord());  // must not reach the document that is gone
  settle();
  EXPECT_EQ(store.writes, 0);
}

TEST_F(CompetitionDocumentTest, ChangesWithinTheDelayAreSavedOnceWithTheirTime) {
  store.records["c1"] = storedRecord();
  auto document = open();
  // Connected after open, so that signals from loading are not counted.
  QSignalSpy saveStates(document.get(), &CompetitionDocument::saveStateChanged);
  // The edits fall at 0, 150 and 300 ms and the clock ends at 450. The time expected below is thus
  // that of the last edit, not the moment of looking.
  for (const char* venue : {"A", "B", "C"}) {
    document->changeCompetition(setVenue(venue));
    clock.advance(150);
  }
  EXPECT_EQ(document->record()->updatedAt, "2025-04-06T10:00:00.300Z");
  EXPECT_EQ(document->record()->competition.venue, "C");
  EXPECT_TRUE(document->isUnsaved());
  // Each edit restarts the delay, so the save is due kSaveDelayMs after the edit at 300 ms. From
  // 450 this step reaches kSaveDelayMs + 299, one millisecond too early; the next step of 1
  // reaches it.
  clock.advance(kSaveDelayMs - 151);
  settle();
  EXPECT_EQ(store.writes, 0);

  clock.advance(1);
  settle();
  EXPECT_EQ(store.writes, 1);
  EXPECT_EQ(storedVenue(), "C");
  EXPECT_EQ(store.records["c1"].updatedAt, "2025-04-06T10:00:00.300Z");
  EXPECT_FALSE(document->isUnsaved());
  EXPECT_EQ(document->record(), document->base());
  EXPECT_EQ(saveStates.count(), 2);  // unsaved, then saved
}

TEST_F(CompetitionDocumentTest, AChangeTypedDuringASaveIsKeptAndStaysUnsaved) {
  store.records["c1"] = storedRecord();
  auto document = open();
  document->changeCompetition(setVenue("A"));
  clock.advance(kSaveDelayMs);  // the save is queued, its answer not yet back
  // The queued save already carries "A". When it lands, base must move to "A" while the record
  // keeps "B"; taking the saved record over whole would lose what was typed.
  document->changeCompetition(setVenue("B"));
  settle();
  EXPECT_EQ(storedVenue(), "A");
  EXPECT_EQ(document->record()->competition.venue, "B");
  EXPECT_EQ(document->base()->competition.venue, "A");
  EXPECT_TRUE(document->isUnsaved());

  // The second edit started a delay of its own, which has been waiting because settle does not
  // move the clock.
  clock.advance(kSaveDelayMs);
  settle();
  EXPECT_EQ(storedVenue(), "B");
  EXPECT_FALSE(document->isUnsaved());
}

TEST_F(CompetitionDocumentTest, NoticesReloadOnlyThisRecordWhileNothingIsUnsaved) {
  struct Case {
    const char* id;
    bool changeBefore;  // typed before the notice
    bool changeAfter;   // typed while the reload's read is under way
    const char* venue;  // shown afterwards
  };
  // The store holds "Server" in each row, so "Old" means that the notice was ignored, and "Mine"
  // that an unsaved edit won over the reload.
  const Case cases[] = {
      {"c1", false, false, "Server"}, {"c2", false, false, "Old"},
      {"_library", false, false, "Old"}, {"", false, false, "Old"},
      {"c1", true, false, "Mine"},    {"c1", false, true, "Mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("notice '") + c.id + "'" + (c.changeBefore ? ", unsaved" : "") +
                 (c.changeAfter ? ", typed meanwhile" : ""));
    store.records["c1"] = storedRecord();
    auto document = open();
    if (c.changeBefore) document->changeCompetition(setVenue("Mine"));
    // Changed in the map itself, as if by another writer: the document can learn of it through the
    // notice alone.
    store.records["c1"].competition.venue = "Server";
    notices.notifyDataChanged(c.id);
    if (c.changeAfter) document->changeCompetition(setVenue("Mine"));
    settle();
    EXPECT_EQ(document->record()->competition.venue, c.venue);
    EXPECT_EQ(document->isUnsaved(), c.changeBefore || c.changeAfter);
  }
}

TEST_F(CompetitionDocumentTest, ARecordGoneFromTheStoreIsReported) {
  store.records["c1"] = storedRecord();
  auto document = open();
  QSignalSpy gone(document.get(), &CompetitionDocument::gone);
  store.records.erase("c1");
  notices.notifyDataChanged("c1");
  settle();
  EXPECT_EQ(gone.count(), 1);
}

TEST_F(CompetitionDocumentTest, AViewersChangesAreDroppedAndNothingIsSaved) {
  store.records["c1"] = storedRecord();
  logIn("viewer");
  auto document = open();
  ASSERT_TRUE(document->isReadOnly());
  document->changeCompetition(setVenue("Mine"));
  document->changeRules([](const RuleSet& old) {
    RuleSet next = old;
    next.structure.days = 1;
    return next;
  });
  // Ten delays, so that a save timer started by mistake would have fired by now.
  clock.advance(10 * kSaveDelayMs);
  settle();
  // Compares the whole record, updatedAt included: a dropped change must not even move the time.
  EXPECT_EQ(*document->record(), storedRecord());
  EXPECT_FALSE(document->isUnsaved());
  EXPECT_EQ(store.writes, 0);
}

TEST_F(CompetitionDocumentTest, TheReadOnlyFlagFollowsTheSession) {
  store.records["c1"] = storedRecord();
  auto document = open();
  QSignalSpy readOnly(document.get(), &CompetitionDocument::readOnlyChanged);
  EXPECT_FALSE(document->isReadOnly());
  logIn("viewer");
  EXPECT_TRUE(document->isReadOnly());
  EXPECT_TRUE(document->view().readOnly);
  sessions.setSession(std::nullopt);
  EXPECT_TRUE(document->isReadOnly());
  logIn("admin");
  EXPECT_FALSE(document->isReadOnly());
  // Four sessions, two signals: scorer to viewer sets the flag, viewer to nobody leaves it set and
  // stays silent, nobody to admin clears it.
  EXPECT_EQ(readOnly.count(), 2);
}

TEST_F(CompetitionDocumentTest, LeavingOrClosingSavesAWaitingEdit) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing the window" : "leaving the screen");
    store.records["c1"] = storedRecord();
    auto document = open();
    document->changeCompetition(setVenue("Mine"));
    // Half the delay keeps the timer running, so the save below can come just from leaving or
    // closing, not from the clock.
    clock.advance(kSaveDelayMs / 2);
    if (closing) {
      bool closed = false;
      queue.flushAndWait([&] { closed = true; });
      ASSERT_TRUE(waitFor([&] { return closed; }));
      settle();
      EXPECT_FALSE(document->isUnsaved());
    } else {
      document.reset();
      settle();
    }
    EXPECT_EQ(storedVenue(), "Mine");
    // After a flush the timer must be stopped as well, and a destroyed document must leave none
    // that would fire into it.
    EXPECT_EQ(clock.activeTimers(), 0);
  }
}

TEST_F(CompetitionDocumentTest, AFailedSaveIsShownAndTriedAgain) {
  for (const bool byLeaving : {false, true}) {
    SCOPED_TRACE(byLeaving ? "again on leaving" : "again with the next change");
    store.records["c1"] = storedRecord();
    auto document = open();
    store.refuseWrite = [](const StoreBatch&) { return true; };
    document->changeCompetition(setVenue("Mine"));
    clock.advance(kSaveDelayMs);
    settle();
    EXPECT_TRUE(document->saveFailed());
    EXPECT_TRUE(document->isUnsaved());
    EXPECT_EQ(storedVenue(), "Old");

    store.refuseWrite = nullptr;
    if (byLeaving) {
      document.reset();
      settle();
      EXPECT_EQ(storedVenue(), "Mine");
      continue;
    }
    // Changes the dates, not the venue: the retry has to carry the edit of the failed save too,
    // not just the latest one.
    document->changeCompetition([](const Competition& old) {
      Competition next = old;
      next.dates = "later";
      return next;
    });
    // The failure mark goes with the new edit, before the next save has had its turn.
    EXPECT_FALSE(document->saveFailed());
    clock.advance(kSaveDelayMs);
    settle();
    EXPECT_FALSE(document->isUnsaved());
    EXPECT_EQ(storedVenue(), "Mine");
    EXPECT_EQ(store.records["c1"].competition.dates, "later");
  }
}

TEST(CompetitionRules, DaysFollowOnlyValidRules) {
  struct Case {
    int days;
    int reserves;
    std::size_t dayCount;
  };
  // The last row asks for 1 day with -1 reserves. Such rules are kept as typed, but the days stay
  // at the record's 2, so half-typed rules cannot throw days away.
  const Case cases[] = {{1, 0, 1}, {3, 0, 3}, {1, -1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.days << " days, " << c.reserves << " reserves");
    const CompetitionRecord record = storedRecord();
    RuleSet rules = record.rules;
    rules.structure.days = c.days;
    // Cuts the rotation to one entry per day, {0} for 1 day and {0, 1, 2} for 3, so that the
    // negative reserves are what sets the last row apart.
    rules.structure.rotation.assign({0, 1, 2});
    rules.structure.rotation.resize(static_cast<std::size_t>(c.days));
    rules.structure.reserves = c.reserves;
    DayLayoutRules laidOutBy = dayLayoutRules(record.rules);
    const CompetitionRecord next = withRules(record, rules, laidOutBy);
    EXPECT_EQ(next.rules, rules);
    EXPECT_EQ(next.competition.days.size(), c.dayCount);
  }
}

}  // namespace
}  // namespace kelvora
