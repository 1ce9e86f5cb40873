#include "db/migrations.h"

#include <array>
#include <string>

namespace kelvora::db {

namespace {

constexpr std::array k_steps = {
    // 1: institutions, users and sign-in, the outbox, the shared record store.
    R"sql(
CREATE TABLE companies (
  id INTEGER PRIMARY KEY,
  group_id INTEGER NOT NULL,
  data TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX companies_group ON companies(group_id);
CREATE TABLE roles (
  id INTEGER PRIMARY KEY,
  group_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  keys TEXT NOT NULL
);
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL REFERENCES companies(id),
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  name TEXT NOT NULL,
  surname TEXT NOT NULL,
  phone TEXT,
  role_id INTEGER NOT NULL REFERENCES roles(id),
  is_two_factor INTEGER NOT NULL DEFAULT 0,
  password_update_recommended INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE user_branches (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  company_id INTEGER NOT NULL REFERENCES companies(id),
  PRIMARY KEY (user_id, company_id)
);
CREATE TABLE tokens (
  hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  company_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  expires_at INTEGER NOT NULL, -- milliseconds since the epoch
  created_at TEXT NOT NULL
);
CREATE INDEX tokens_user ON tokens(user_id);
CREATE TABLE codes (
  id INTEGER PRIMARY KEY,
  purpose TEXT NOT NULL,
  subject TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used INTEGER NOT NULL DEFAULT 0,
  created_at_epoch INTEGER NOT NULL
);
CREATE INDEX codes_subject ON codes(purpose, subject);
CREATE TABLE invitation_codes (
  code TEXT PRIMARY KEY,
  used_by INTEGER
);
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY,
  channel TEXT NOT NULL,
  to_addr TEXT NOT NULL,
  text TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE records (
  id INTEGER PRIMARY KEY,
  collection TEXT NOT NULL,
  company_id INTEGER NOT NULL,
  data TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX records_scope ON records(collection, company_id, id);
CREATE TABLE uploads (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  path TEXT NOT NULL UNIQUE,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
)sql",
    // 2: top-level scalar fields of records, so equality filters use an index
    // instead of parsing every record's JSON.
    R"sql(
CREATE TABLE record_fields (
  record_id INTEGER NOT NULL REFERENCES records(id) ON DELETE CASCADE,
  collection TEXT NOT NULL,
  company_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  value TEXT,
  PRIMARY KEY (record_id, name)
) WITHOUT ROWID;
CREATE INDEX record_fields_lookup ON record_fields(collection, company_id, name, value, record_id);
INSERT INTO record_fields (record_id, collection, company_id, name, value)
  SELECT r.id, r.collection, r.company_id, j.key, CAST(j.value AS TEXT)
  FROM records r, json_each(r.data) j WHERE j.type NOT IN ('object', 'array');
)sql",
    // 3: the field index follows every write to records, whichever code or
    // statement makes it.
    R"sql(
CREATE TRIGGER records_fields_insert AFTER INSERT ON records BEGIN
  INSERT INTO record_fields (record_id, collection, company_id, name, value)
    SELECT NEW.id, NEW.collection, NEW.company_id, key, CAST(value AS TEXT)
    FROM json_each(CASE WHEN json_valid(NEW.data) THEN NEW.data ELSE '{}' END) WHERE type NOT IN ('object', 'array');
END;
CREATE TRIGGER records_fields_update AFTER UPDATE OF data, collection, company_id ON records BEGIN
  DELETE FROM record_fields WHERE record_id = OLD.id;
  INSERT INTO record_fields (record_id, collection, company_id, name, value)
    SELECT NEW.id, NEW.collection, NEW.company_id, key, CAST(value AS TEXT)
    FROM json_each(CASE WHEN json_valid(NEW.data) THEN NEW.data ELSE '{}' END) WHERE type NOT IN ('object', 'array');
END;
CREATE TRIGGER records_fields_delete AFTER DELETE ON records BEGIN
  DELETE FROM record_fields WHERE record_id = OLD.id;
END;
)sql",
    // 4: the SMS provider: sealed settings, credit, packages and their messages;
    // outbox rows name the package they were sent in.
    R"sql(
CREATE TABLE sms_settings (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL UNIQUE,
  type_id INTEGER NOT NULL,
  configuration TEXT NOT NULL, -- sealed JSON, never plain
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE sms_credit (
  company_id INTEGER PRIMARY KEY,
  loaded INTEGER NOT NULL
);
CREATE TABLE sms_packages (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  title TEXT NOT NULL,
  message TEXT NOT NULL,
  sent_ms INTEGER NOT NULL,
  sent_local TEXT NOT NULL, -- "yyyy-MM-dd HH:mm:ss", Turkish time
  total INTEGER NOT NULL,
  charged INTEGER NOT NULL
);
CREATE INDEX sms_packages_range ON sms_packages(company_id, sent_local);
CREATE TABLE sms_messages (
  id INTEGER PRIMARY KEY,
  package_id INTEGER NOT NULL REFERENCES sms_packages(id),
  phone TEXT NOT NULL,
  parts INTEGER NOT NULL,
  outcome TEXT NOT NULL, -- delivered, failed, timeout or skipped
  settles_ms INTEGER NOT NULL
);
CREATE INDEX sms_messages_package ON sms_messages(package_id);
ALTER TABLE outbox ADD COLUMN package_id INTEGER;
)sql",
    // 5: card readers, the cards defined to people and every reading of them.
    R"sql(
CREATE TABLE devices (
  id INTEGER PRIMARY KEY, -- the product id
  company_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  purpose_of_usage TEXT NOT NULL,
  unique_key TEXT NOT NULL UNIQUE, -- serial number and chip id
  device_key_hash TEXT NOT NULL,
  local_ip TEXT,
  mdns_name TEXT,
  created_at TEXT NOT NULL,
  pending_type TEXT, -- card definition mode: who the next card is for, and until when
  pending_person_id INTEGER,
  pending_name TEXT,
  pending_until_ms INTEGER
);
CREATE INDEX devices_company ON devices(company_id, id);
CREATE TABLE device_cards (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  serial TEXT NOT NULL, -- normalised: upper-case hex of the UID
  user_type TEXT NOT NULL, -- registration or employee
  person_id INTEGER NOT NULL,
  name_lastname TEXT NOT NULL,
  person_name TEXT,
  person_surname TEXT,
  purpose_of_usage TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (company_id, serial)
);
CREATE INDEX device_cards_person ON device_cards(company_id, user_type, person_id);
CREATE TABLE device_readings (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  device_id INTEGER NOT NULL,
  card_id INTEGER, -- the card as defined then; name and serial are kept with the reading
  serial TEXT NOT NULL,
  purpose_of_usage TEXT NOT NULL,
  record_type TEXT NOT NULL,
  person_id INTEGER NOT NULL,
  name_lastname TEXT NOT NULL,
  person_name TEXT,
  person_surname TEXT,
  created_ms INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX device_readings_tab ON device_readings(device_id, record_type, id);
CREATE INDEX device_readings_person ON device_readings(device_id, record_type, person_id, id);
)sql",
    // 6: the money journal: one row per movement of money into or out of a register or bank account,
    // owned by the record that caused it; and the account key counters, so a key is never given twice.
    R"sql(
CREATE TABLE money_movements (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  account_key TEXT NOT NULL,
  dir INTEGER NOT NULL CHECK (dir IN (-1, 1)),
  amount_kurus INTEGER NOT NULL CHECK (amount_kurus > 0),
  kind TEXT NOT NULL CHECK (kind IN ('payment', 'income_expense', 'current_account', 'transfer')),
  source_id INTEGER NOT NULL,
  tr_day TEXT NOT NULL,
  at_utc TEXT NOT NULL
);
CREATE INDEX money_movements_account ON money_movements(company_id, account_key, kind, tr_day, dir, amount_kurus);
CREATE INDEX money_movements_day ON money_movements(company_id, tr_day, kind, dir, amount_kurus, account_key);
CREATE INDEX money_movements_source ON money_movements(company_id, kind, source_id);
CREATE TABLE account_key_counters (
  company_id INTEGER NOT NULL,
  prefix TEXT NOT NULL,
  last INTEGER NOT NULL,
  PRIMARY KEY (company_id, prefix)
) WITHOUT ROWID;
)sql",
    // 7: roll calls, one per branch and day, with one row per student listed:
    // absent or present. A student is counted once a day whatever is saved again.
    R"sql(
CREATE TABLE roll_calls (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  classes_branch_id INTEGER NOT NULL,
  examination_date TEXT NOT NULL, -- yyyy-MM-dd
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (company_id, classes_branch_id, examination_date)
);
CREATE TABLE roll_call_students (
  roll_call_id INTEGER NOT NULL REFERENCES roll_calls(id) ON DELETE CASCADE,
  registration_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  examination_date TEXT NOT NULL,
  absent INTEGER NOT NULL,
  PRIMARY KEY (roll_call_id, registration_id)
) WITHOUT ROWID;
CREATE INDEX roll_call_students_days ON roll_call_students(company_id, absent, examination_date, registration_id);
CREATE INDEX roll_call_students_student ON roll_call_students(company_id, registration_id, examination_date);
-- Students sign in to the student application with their identity number.
CREATE TABLE student_accounts (
  registration_id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  identity TEXT NOT NULL,
  password_hash TEXT NOT NULL
);
CREATE INDEX student_accounts_identity ON student_accounts(identity);
CREATE TABLE student_tokens (
  hash TEXT PRIMARY KEY,
  registration_id INTEGER NOT NULL REFERENCES student_accounts(registration_id) ON DELETE CASCADE,
  company_id INTEGER NOT NULL,
  expires_at INTEGER NOT NULL -- seconds since the epoch
);
)sql",
    // 8: optical forms, exams, their sheets and reading jobs. Designs, templates,
    // readings and answer keys are JSON text whose member order matters.
    R"sql(
CREATE TABLE omr_forms (
  id INTEGER PRIMARY KEY,
  company_id INTEGER, -- NULL: built in, every institution reads with it
  name TEXT NOT NULL,
  exam_type TEXT,
  status TEXT NOT NULL, -- draft or calibrated (published)
  form_image TEXT, -- upload path of the straightened blank form
  design TEXT, -- as the designer saved it; NULL for built-in forms
  template_json TEXT NOT NULL,
  calibration TEXT, -- {overlay, readings, sample_image}; NULL until calibrated
  archived_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX omr_forms_company ON omr_forms(company_id, id);
CREATE TABLE omr_exams (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  exam_code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  source TEXT NOT NULL, -- optical or dat-fmt
  form_id INTEGER,
  form_name TEXT,
  exam_type TEXT,
  template_json TEXT, -- the form's template as it was when the reading started
  answer_key TEXT NOT NULL,
  correct_delete_count TEXT NOT NULL,
  exam_state TEXT NOT NULL,
  is_published INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX omr_exams_company ON omr_exams(company_id, id);
CREATE TABLE omr_results (
  id INTEGER PRIMARY KEY,
  exam_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  position INTEGER NOT NULL, -- reading order
  sheet_path TEXT,
  overlay_path TEXT,
  result TEXT NOT NULL, -- field name -> marks, in form order
  tc TEXT,
  name_lastname TEXT,
  booklet TEXT,
  registration_id INTEGER,
  net_score REAL,
  score REAL,
  rank INTEGER,
  error TEXT,
  created_at TEXT NOT NULL,
  UNIQUE (exam_id, position)
);
CREATE TABLE omr_jobs (
  id INTEGER PRIMARY KEY,
  exam_id INTEGER NOT NULL UNIQUE,
  company_id INTEGER NOT NULL,
  state TEXT NOT NULL, -- queued, running, done, failed
  sheets TEXT NOT NULL, -- upload paths, in reading order
  total INTEGER NOT NULL,
  done INTEGER NOT NULL DEFAULT 0,
  error TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX omr_jobs_state ON omr_jobs(state, id);
)sql",
    // 9: an account's ledger pages newest first without sorting its movements.
    R"sql(
CREATE INDEX money_movements_ledger ON money_movements(company_id, account_key, kind, at_utc, id);
)sql",
    // 10: deactivated users, and the built-in roles every institution group keeps.
    R"sql(
ALTER TABLE users ADD COLUMN is_active INTEGER NOT NULL DEFAULT 1;
ALTER TABLE roles ADD COLUMN builtin TEXT; -- 'administrator' or 'read_only'; these cannot be deleted
UPDATE roles SET builtin = 'administrator'
  WHERE id IN (SELECT MIN(id) FROM roles WHERE name = 'Yönetici' GROUP BY group_id);
)sql",
    // 11: what an exam sheet was matched to (a registration or an exam-application record), the
    // candidates for an unmatched one, and the score type of exams read from DAT files.
    R"sql(
ALTER TABLE omr_results ADD COLUMN registration_source TEXT; -- 'registration' or 'exam_record'
ALTER TABLE omr_results ADD COLUMN candidates TEXT; -- JSON list of registration ids
ALTER TABLE omr_results ADD COLUMN unique_id TEXT; -- student number read from a DAT row
CREATE INDEX omr_results_exam ON omr_results(exam_id, position);
CREATE INDEX omr_results_student ON omr_results(company_id, registration_id);
)sql",
    // 12: the analysis of one read sheet (its lessons against the exam's and the class's
    // averages), made once on request and dropped when the key or the match changes.
    R"sql(
ALTER TABLE omr_results ADD COLUMN analysis TEXT; -- JSON
)sql",
    // 13: the institution's electronic-archive portal credentials (the password sealed, bound to the
    // institution; the handle is what the panel echoes instead of it) and the invoices drafted through
    // the portal, at most one per payment.
    R"sql(
CREATE TABLE gib_credentials (
  company_id INTEGER PRIMARY KEY,
  username TEXT NOT NULL,
  sealed_password TEXT NOT NULL,
  handle TEXT NOT NULL,
  verified INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL
);
CREATE TABLE gib_invoices (
  company_id INTEGER NOT NULL,
  uuid TEXT NOT NULL,
  document_number TEXT NOT NULL DEFAULT '',
  payment_id INTEGER,
  registration_id INTEGER,
  buyer TEXT NOT NULL DEFAULT '',
  buyer_type TEXT NOT NULL DEFAULT '',
  tax_or_identity_number TEXT NOT NULL DEFAULT '',
  total_kurus INTEGER NOT NULL,
  issue_date TEXT NOT NULL,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (company_id, uuid)
);
CREATE UNIQUE INDEX gib_invoices_payment ON gib_invoices(company_id, payment_id) WHERE payment_id IS NOT NULL;
CREATE INDEX gib_invoices_registration ON gib_invoices(company_id, registration_id);
)sql",
};

}  // namespace

int schema_version(Session& session) {
    auto statement = session.prepare("PRAGMA user_version");
    statement.step();
    return static_cast<int>(statement.int64(0));
}

void run_migrations(Session& session) {
    int version = schema_version(session);
    for (int step = version; step < static_cast<int>(k_steps.size()); ++step) {
        session.exec("BEGIN IMMEDIATE");
        try {
            session.exec(k_steps[static_cast<std::size_t>(step)]);
            session.exec("PRAGMA user_version = " + std::to_string(step + 1));
            session.exec("COMMIT");
        } catch (...) {
            sqlite3_exec(session.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

}  // namespace kelvora::db
