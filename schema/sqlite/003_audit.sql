-- Step 3: the modification history of master records. One row per changed
-- field; record_key is the record's code or id as text. changed_at is the
-- general date-and-time form, so the history is read newest first by id.
CREATE TABLE IF NOT EXISTS tblaudit (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  table_name  TEXT NOT NULL,
  record_key  TEXT NOT NULL,
  field       TEXT NOT NULL,
  old_value   TEXT NULL,
  new_value   TEXT NULL,
  changed_by  TEXT NULL,
  changed_at  TEXT NULL
);

CREATE INDEX IF NOT EXISTS idx_tblaudit_record ON tblaudit (table_name, record_key);
