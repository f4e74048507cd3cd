-- Step 3: the modification history of master records. One row per changed
-- field; record_key is the record's code or id as text. changed_at is the
-- general date-and-time form, so the history is read newest first by id.
CREATE TABLE IF NOT EXISTS tblaudit (
  id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  table_name  VARCHAR(64)  NOT NULL,
  record_key  VARCHAR(64)  NOT NULL,
  field       VARCHAR(64)  NOT NULL,
  old_value   TEXT NULL,
  new_value   TEXT NULL,
  changed_by  VARCHAR(100) NULL,
  changed_at  VARCHAR(40)  NULL,
  KEY idx_tblaudit_record (table_name, record_key)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
