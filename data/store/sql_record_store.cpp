#include "data/store/sql_record_store.h"

#include "data/store/migrations.h"
#include "data/store/stored_json.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <deque>
#include <type_traits>
#include <utility>

namespace kelvora {

namespace {

const QString kListSql = QStringLiteral(
    "SELECT id, name, updated_at, json_extract(data, '$.dates') AS dates FROM competitions ORDER "
    "BY updated_at DESC");
// When a record's data is not JSON the list above fails; this one still lists it, without dates,
// rather than taking the whole list down. Only then, as it reads every text twice.
const QString kGuardedListSql = QStringLiteral(
    "SELECT id, name, updated_at, CASE WHEN json_valid(data) THEN json_extract(data, '$.dates') "
    "END AS dates FROM competitions ORDER BY updated_at DESC");
const QString kGetSql = QStringLiteral("SELECT * FROM competitions WHERE id = $1");
const QString kSaveSql = QStringLiteral(
    "INSERT INTO competitions (id, name, created_at, updated_at, rules, data)\n"
    "VALUES ($1, $2, $3, $4, $5, $6)\n"
    "ON CONFLICT(id) DO UPDATE SET name = $2, updated_at = $4, rules = $5, data = $6");
const QString kRemoveSql = QStringLiteral("DELETE FROM competitions WHERE id = $1");
// The id comes along so that an unreadable entry can be named.
const QString kListRuleSetsSql = QStringLiteral("SELECT id, data FROM rule_sets ORDER BY name");
const QString kSaveRuleSetSql = QStringLiteral(
    "INSERT INTO rule_sets (id, name, updated_at, data) VALUES ($1, $2, $3, $4)\n"
    "ON CONFLICT(id) DO UPDATE SET name = $2, updated_at = $3, data = $4");
const QString kRemoveRuleSetSql = QStringLiteral("DELETE FROM rule_sets WHERE id = $1");
const QString kSyncStatesSql = QStringLiteral("SELECT competition_id, rev FROM sync_state");
const QString kForgetSyncStateSql =
    QStringLiteral("DELETE FROM sync_state WHERE competition_id = $1");
const QString kSetSyncStateSql = QStringLiteral(
    "INSERT INTO sync_state (competition_id, rev) VALUES ($1, $2) ON CONFLICT(competition_id) DO "
    "UPDATE SET rev = $2");
const QString kAddOutboxSql =
    QStringLiteral("INSERT INTO outbox (competition_id, key, value, time) VALUES ($1, $2, $3, $4)");
const QString kOutboxSql = QStringLiteral(
    "SELECT seq, key, value, time FROM outbox WHERE competition_id = $1 ORDER BY seq");
const QString kOutboxIdsSql = QStringLiteral("SELECT DISTINCT competition_id FROM outbox");
const QString kRemoveOutboxSql =
    QStringLiteral("DELETE FROM outbox WHERE competition_id = $1 AND seq <= $2");

const QString kBeginSql = QStringLiteral("BEGIN IMMEDIATE");
const QString kCommitSql = QStringLiteral("COMMIT");
const QString kRollbackSql = QStringLiteral("ROLLBACK");

std::string textOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::int64_t> integerOf(const Json& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

std::vector<RecordSummary> summariesOf(const Json& rows) {
  std::vector<RecordSummary> summaries;
  summaries.reserve(rows.size());
  for (const Json& row : rows) {
    RecordSummary summary{textOf(row, "id"), textOf(row, "name"), textOf(row, "updated_at"),
                          std::nullopt};
    if (const auto dates = row.find("dates"); dates != row.end() && dates->is_string()) {
      summary.dates = dates->get<std::string>();
    }
    summaries.push_back(std::move(summary));
  }
  return summaries;
}

// The line a saved record gives the list, as the list statement reads it back from the row: the
// competition's dates are the `dates` text its JSON is written with.
RecordSummary summaryOf(const CompetitionRecord& record) {
  RecordSummary summary{record.id, record.name, record.updatedAt, record.competition.dates};
  const Json& extra = record.competition.extra;
  if (!summary.dates && extra.is_object()) {
    if (const auto dates = extra.find("dates"); dates != extra.end() && dates->is_string())
      summary.dates = dates->get<std::string>();
  }
  return summary;
}

// What a batch does to the list, by record id: a new line, or none once removed.
using SummaryChanges = std::vector<std::pair<std::string, std::optional<RecordSummary>>>;

SummaryChanges summaryChangesOf(const StoreBatch& batch) {
  SummaryChanges changes;
  for (const StoreBatch::Step& step : batch.steps()) {
    if (const auto* s = std::get_if<StoreBatch::SaveRecord>(&step))
      changes.emplace_back(s->record.id, summaryOf(s->record));
    else if (const auto* s = std::get_if<StoreBatch::RemoveRecord>(&step))
      changes.emplace_back(s->id, std::nullopt);
  }
  return changes;
}

// The list's lines as kept between reads, in the table's row order as far as it is known: the
// lines of the last read in the order it gave (newest first, equal times in row order), then the
// lines of records added since, in the order they were added.
struct KeptLine {
  RecordSummary summary;
  std::optional<std::string> readAt;  // updated_at at the last read; none when added since
};
using KeptLines = std::vector<KeptLine>;

KeptLines keptLines(const std::vector<RecordSummary>& read) {
  KeptLines lines;
  lines.reserve(read.size());
  for (const RecordSummary& summary : read) lines.push_back({summary, summary.updatedAt});
  return lines;
}

// A saved record keeps its row and so its place; a new one comes last; a removed one goes.
void applySummaryChanges(KeptLines& lines, const SummaryChanges& changes) {
  for (const auto& [id, line] : changes) {
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&id = id](const KeptLine& l) { return l.summary.id == id; });
    if (!line) {
      if (it != lines.end()) lines.erase(it);
    } else if (it != lines.end()) {
      it->summary = *line;
    } else {
      lines.push_back({*line, std::nullopt});
    }
  }
}

// Newest updated_at first, compared as the database compares text (bytes); equal times in row
// order, as the database's sort gives them. Nullopt when two lines now share a time whose row
// order is not known: both were read, at different times, so the read gave no order between them.
std::optional<std::vector<RecordSummary>> newestFirst(KeptLines lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const KeptLine& a, const KeptLine& b) {
    return a.summary.updatedAt > b.summary.updatedAt;
  });
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const KeptLine& a = lines[i - 1];
    const KeptLine& b = lines[i];
    if (a.summary.updatedAt == b.summary.updatedAt && a.readAt && b.readAt && *a.readAt != *b.readAt)
      return std::nullopt;
  }
  std::vector<RecordSummary> out;
  out.reserve(lines.size());
  for (KeptLine& line : lines) out.push_back(std::move(line.summary));
  return out;
}

std::optional<CompetitionRecord> recordOf(const Json& rows, const std::string& id) {
  if (rows.empty()) return std::nullopt;
  const Json& row = rows.front();
  const std::string what = "The stored competition " + id;
  Json stored = Json::object();
  stored["id"] = textOf(row, "id");
  stored["name"] = textOf(row, "name");
  stored["createdAt"] = textOf(row, "created_at");
  stored["updatedAt"] = textOf(row, "updated_at");
  stored["rules"] = parseStoredJson(textOf(row, "rules"), what);
  stored["competition"] = parseStoredJson(textOf(row, "data"), what);
  return readStoredRecord(stored, id);
}

std::vector<RuleSet> ruleSetsOf(const Json& rows) {
  std::vector<RuleSet> ruleSets;
  ruleSets.reserve(rows.size());
  for (const Json& row : rows) {
    const std::string id = textOf(row, "id");
    ruleSets.push_back(
        readStoredRuleSet(parseStoredJson(textOf(row, "data"), "The library rule set " + id), id));
  }
  return ruleSets;
}

RevisionMap revisionsOf(const Json& rows) {
  RevisionMap revisions;
  for (const Json& row : rows) {
    const std::string id = textOf(row, "competition_id");
    const auto rev = integerOf(row, "rev");
    if (!rev) throw StoreError("The stored revision of " + id + " is not a whole number");
    revisions[id] = *rev;
  }
  return revisions;
}

std::vector<OutboxEntry> entriesOf(const Json& rows, const std::string& id) {
  std::vector<OutboxEntry> entries;
  entries.reserve(rows.size());
  for (const Json& row : rows) {
    OutboxEntry entry;
    entry.seq = integerOf(row, "seq").value_or(0);
    entry.key = textOf(row, "key");
    entry.time = textOf(row, "time");
    if (const auto value = row.find("value"); value != row.end() && value->is_string()) {
      entry.value = parseStoredJson(value->get_ref<const std::string&>(),
                                    "The queued change " + std::to_string(entry.seq) + " of " + id);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<std::string> idsOf(const Json& rows) {
  std::vector<std::string> ids;
  ids.reserve(rows.size());
  for (const Json& row : rows) ids.push_back(textOf(row, "competition_id"));
  return ids;
}

}  // namespace

std::vector<SqlStatement> batchStatements(const StoreBatch& batch, const std::string& now) {
  std::vector<SqlStatement> statements;
  for (const StoreBatch::Step& step : batch.steps()) {
    std::visit(
        Overloaded{
            [&](const StoreBatch::SaveRecord& s) {
              const CompetitionRecord& r = s.record;
              statements.push_back({kSaveSql, Json::array({r.id, r.name, r.createdAt, r.updatedAt,
                                                           toJsonText(r.rules.toJson()),
                                                           toJsonText(r.competition.toJson())})});
            },
            [&](const StoreBatch::RemoveRecord& s) {
              statements.push_back({kRemoveSql, Json::array({s.id})});
            },
            [&](const StoreBatch::SaveRuleSet& s) {
              statements.push_back({kSaveRuleSetSql, Json::array({s.rules.id, s.rules.name, now,
                                                                  toJsonText(s.rules.toJson())})});
            },
            [&](const StoreBatch::RemoveRuleSet& s) {
              statements.push_back({kRemoveRuleSetSql, Json::array({s.id})});
            },
            [&](const StoreBatch::SetSyncState& s) {
              if (s.rev) {
                statements.push_back({kSetSyncStateSql, Json::array({s.id, *s.rev})});
              } else {
                statements.push_back({kForgetSyncStateSql, Json::array({s.id})});
              }
            },
            [&](const StoreBatch::AddOutbox& s) {
              for (const Change& change : s.changes) {
                const Json value =
                    change.value.is_null() ? Json(nullptr) : Json(toJsonText(change.value));
                statements.push_back(
                    {kAddOutboxSql, Json::array({s.id, change.key, value, change.time})});
              }
            },
            [&](const StoreBatch::RemoveOutbox& s) {
              statements.push_back({kRemoveOutboxSql, Json::array({s.id, s.upTo})});
            },
        },
        step);
  }
  return statements;
}

// The queue of calls: each runs to its end (its answer given) before the next one starts.
class SqlRecordStore::Engine : public std::enable_shared_from_this<Engine> {
 public:
  Engine(Host& host, const Clock& clock) : m_host(host), m_clock(clock) {}

  void open() {
    m_busy = true;
    m_host.dbLoad(QString::fromLatin1(kDatabaseId),
                  [self = shared_from_this()](HostResult<QString> loaded) {
                    if (loaded.ok()) {
                      self->m_handle = loaded.value();
                    } else {
                      self->m_loadError = loaded.failure();
                    }
                    self->startNext();
                  });
  }

  // One query whose rows `convert` turns into the answer; a StoreError becomes the error. When
  // the query fails and a fallback is given, the fallback's answer is taken instead.
  template <typename T, typename Convert>
  void query(QString sql, Json values, Convert convert, StoreCallback<T> done,
             QString fallback = {}) {
    enqueue<T>(
        [sql = std::move(sql), values = std::move(values), convert = std::move(convert),
         fallback = std::move(fallback)](Engine& engine, StoreCallback<T> finish) {
          engine.select<T>(sql, values, convert, std::move(finish), fallback);
        },
        std::move(done));
  }

  template <typename T, typename Convert>
  void select(const QString& sql, const Json& values, Convert convert, StoreCallback<T> finish,
              QString fallback) {
    m_host.dbSelect(m_handle, sql, values,
                    [self = shared_from_this(), values, convert, fallback,
                     finish = std::move(finish)](HostResult<Json> rows) {
                      if (!rows.ok() && !fallback.isEmpty()) {
                        return self->select<T>(fallback, values, convert, std::move(finish),
                                               QString());
                      }
                      if (!rows.ok()) return finish(rows.failure());
                      std::optional<StoreResult<T>> answer;
                      try {
                        answer.emplace(convert(rows.value()));
                      } catch (const std::exception& error) {
                        answer.emplace(HostError{storeErrorText(error)});
                      }
                      finish(std::move(*answer));
                    });
  }

  // The first list reads the table; later ones answer from the lines kept since, which the
  // store's own writes keep true (nothing else writes the table during a run). The table is read
  // again only when the kept lines cannot tell the order of two records.
  void list(StoreCallback<std::vector<RecordSummary>> done) {
    using Lines = std::vector<RecordSummary>;
    enqueue<Lines>(
        [](Engine& engine, StoreCallback<Lines> finish) {
          if (engine.m_lines) {
            if (auto lines = newestFirst(*engine.m_lines)) {
              return engine.post([finish, lines = std::move(*lines)] { finish(lines); });
            }
          }
          auto keep = [self = engine.shared_from_this()](const Json& rows) {
            Lines lines = summariesOf(rows);
            self->m_lines = keptLines(lines);
            return lines;
          };
          engine.select<Lines>(kListSql, Json::array(), std::move(keep), std::move(finish),
                               kGuardedListSql);
        },
        std::move(done));
  }

  void write(StoreBatch batch, StoreCallback<HostDone> done) {
    // The kept lines follow a committed batch; after a failed one the table is read again.
    auto lineChanges = std::make_shared<const SummaryChanges>(summaryChangesOf(batch));
    StoreCallback<HostDone> answer = [self = shared_from_this(), lineChanges,
                                      done = std::move(done)](StoreResult<HostDone> result) {
      if (!lineChanges->empty() && self->m_lines) {
        if (result.ok())
          applySummaryChanges(*self->m_lines, *lineChanges);
        else
          self->m_lines.reset();
      }
      done(std::move(result));
    };
    enqueue<HostDone>(
        [batch = std::move(batch)](Engine& engine, StoreCallback<HostDone> finish) {
          std::vector<SqlStatement> statements;
          try {
            statements = batchStatements(batch, engine.m_clock.nowIso());
          } catch (const std::exception& error) {
            return engine.post(
                [finish, message = storeErrorText(error)] { finish(HostError{message}); });
          }
          if (statements.empty()) return engine.post([finish] { finish(HostDone{}); });
          if (statements.size() > 1) {
            // BEGIN IMMEDIATE takes the write lock at once, so the batch cannot fail half-way
            // for want of it.
            statements.insert(statements.begin(), SqlStatement{kBeginSql, Json::array()});
            statements.push_back(SqlStatement{kCommitSql, Json::array()});
          }
          engine.run(std::make_shared<const std::vector<SqlStatement>>(std::move(statements)), 0,
                     std::move(finish));
        },
        std::move(answer));
  }

 private:
  using Work = std::function<void()>;

  template <typename T>
  void enqueue(std::function<void(Engine&, StoreCallback<T>)> work, StoreCallback<T> done) {
    m_queue.push_back([self = shared_from_this(), work = std::move(work), done = std::move(done)] {
      // The answer is given first, so that a call made inside it queues behind the next ones.
      StoreCallback<T> finish = [self, done](StoreResult<T> result) {
        done(std::move(result));
        self->startNext();
      };
      if (self->m_loadError) {
        return self->post([finish, error = *self->m_loadError] { finish(error); });
      }
      work(*self, std::move(finish));
    });
    if (!m_busy) startNext();
  }

  void startNext() {
    if (m_queue.empty()) {
      m_busy = false;
      return;
    }
    m_busy = true;
    Work next = std::move(m_queue.front());
    m_queue.pop_front();
    next();
  }

  // Answers on a later turn of the event loop, never inside the caller's call.
  void post(Work work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
  }

  using Statements = std::shared_ptr<const std::vector<SqlStatement>>;

  // Runs the statements one after the other. Inside a transaction (more than one statement) a
  // failure rolls it back; the first error is the answer whatever the rollback says.
  void run(Statements statements, size_t index, StoreCallback<HostDone> done) {
    if (index == statements->size()) return done(HostDone{});
    const SqlStatement& statement = (*statements)[index];
    m_host.dbExecute(m_handle, statement.sql, statement.values,
                     [self = shared_from_this(), statements, index,
                      done = std::move(done)](HostResult<ExecuteResult> result) mutable {
                       if (result.ok())
                         return self->run(std::move(statements), index + 1, std::move(done));
                       if (statements->size() == 1 || index == 0)
                         return done(result.failure());
                       self->m_host.dbExecute(
                           self->m_handle, kRollbackSql, Json::array(),
                           [done, error = result.failure()](HostResult<ExecuteResult>) {
                             done(error);
                           });
                     });
  }

  Host& m_host;
  const Clock& m_clock;
  QString m_handle;
  std::optional<HostError> m_loadError;
  std::optional<KeptLines> m_lines;  // see list()
  bool m_busy = false;
  std::deque<Work> m_queue;
};

SqlRecordStore::SqlRecordStore(Host& host, const Clock& clock)
    : m_engine(std::make_shared<Engine>(host, clock)) {
  m_engine->open();
}

SqlRecordStore::~SqlRecordStore() = default;

void SqlRecordStore::list(StoreCallback<std::vector<RecordSummary>> done) {
  m_engine->list(std::move(done));
}

void SqlRecordStore::get(const std::string& id,
                         StoreCallback<std::optional<CompetitionRecord>> done) {
  m_engine->query<std::optional<CompetitionRecord>>(
      kGetSql, Json::array({id}), [id](const Json& rows) { return recordOf(rows, id); },
      std::move(done));
}

void SqlRecordStore::listRuleSets(StoreCallback<std::vector<RuleSet>> done) {
  m_engine->query<std::vector<RuleSet>>(kListRuleSetsSql, Json::array(), ruleSetsOf,
                                        std::move(done));
}

void SqlRecordStore::syncStates(StoreCallback<RevisionMap> done) {
  m_engine->query<RevisionMap>(kSyncStatesSql, Json::array(), revisionsOf, std::move(done));
}

void SqlRecordStore::outbox(const std::string& id, StoreCallback<std::vector<OutboxEntry>> done) {
  m_engine->query<std::vector<OutboxEntry>>(
      kOutboxSql, Json::array({id}), [id](const Json& rows) { return entriesOf(rows, id); },
      std::move(done));
}

void SqlRecordStore::outboxIds(StoreCallback<std::vector<std::string>> done) {
  m_engine->query<std::vector<std::string>>(kOutboxIdsSql, Json::array(), idsOf, std::move(done));
}

void SqlRecordStore::write(StoreBatch batch, StoreCallback<HostDone> done) {
  m_engine->write(std::move(batch), std::move(done));
}

}  // namespace kelvora
