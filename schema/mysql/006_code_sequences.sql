-- Step 6: codes that are never proposed twice, a history that starts again
-- after a deletion, and back-office user names unique without regard to
-- letter case.

-- One back-office user per user name (MariaDB compares it without regard to
-- letter case here). The program names the names used twice before this runs.
ALTER TABLE tbluser ADD UNIQUE KEY uq_tbluser_username (Username);

-- What each history row records: 'insert', 'update' or 'delete'. A record's
-- history is read from after its code's last deletion, so a new record with an
-- old code does not take over the old record's changes.
ALTER TABLE tblaudit ADD COLUMN change_kind VARCHAR(10) NULL;

-- Earlier deletions: every row written with the deleted record's key row (its
-- code as the old value, no new value, the same date and time).
UPDATE tblaudit a
  JOIN tblaudit k ON k.table_name = a.table_name AND k.record_key = a.record_key AND k.changed_at <=> a.changed_at
SET a.change_kind = 'delete'
WHERE a.new_value IS NULL AND k.new_value IS NULL AND k.old_value = k.record_key
  AND k.field IN ('SupplierCD', 'DesignationCD', 'ZipCode', 'UserCD', 'ProductCD', 'CategoryCD');

-- The highest number a proposed code of each master table has used. It only
-- grows, so a deleted record's code is not proposed again; a save that takes
-- the proposed code raises it in the same transaction.
CREATE TABLE IF NOT EXISTS tblcodesequence (
  table_name  VARCHAR(64) NOT NULL PRIMARY KEY,
  last_number BIGINT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Seeded from the highest id each table has had: its auto-increment value
-- remembers rows deleted since.
INSERT INTO tblcodesequence (table_name, last_number)
SELECT n.name, GREATEST(n.highest, COALESCE(t.AUTO_INCREMENT - 1, 0))
FROM (SELECT 'tblsupplier' AS name, COALESCE(MAX(id), 0) AS highest FROM tblsupplier
      UNION ALL SELECT 'tbldesignation', COALESCE(MAX(id), 0) FROM tbldesignation
      UNION ALL SELECT 'tbluser', COALESCE(MAX(id), 0) FROM tbluser
      UNION ALL SELECT 'tblproduct', COALESCE(MAX(id), 0) FROM tblproduct
      UNION ALL SELECT 'tblpcategory', COALESCE(MAX(id), 0) FROM tblpcategory) n
LEFT JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = DATABASE() AND t.TABLE_NAME = n.name;
