-- Step 6: codes that are never proposed twice, a history that starts again
-- after a deletion, and back-office user names unique without regard to
-- letter case.

-- One back-office user per user name, without regard to letter case as on
-- MariaDB. The program names the names used twice before this runs.
CREATE UNIQUE INDEX uq_tbluser_username ON tbluser (Username COLLATE NOCASE);

-- What each history row records: 'insert', 'update' or 'delete'. A record's
-- history is read from after its code's last deletion, so a new record with an
-- old code does not take over the old record's changes.
ALTER TABLE tblaudit ADD COLUMN change_kind TEXT NULL;

-- Earlier deletions: every row written with the deleted record's key row (its
-- code as the old value, no new value, the same date and time).
UPDATE tblaudit SET change_kind = 'delete'
WHERE new_value IS NULL AND EXISTS (
  SELECT 1 FROM tblaudit k
  WHERE k.table_name = tblaudit.table_name AND k.record_key = tblaudit.record_key
    AND k.changed_at IS tblaudit.changed_at AND k.new_value IS NULL AND k.old_value = k.record_key
    AND k.field IN ('SupplierCD', 'DesignationCD', 'ZipCode', 'UserCD', 'ProductCD', 'CategoryCD'));

-- The highest number a proposed code of each master table has used. It only
-- grows, so a deleted record's code is not proposed again; a save that takes
-- the proposed code raises it in the same transaction.
CREATE TABLE IF NOT EXISTS tblcodesequence (
  table_name  TEXT NOT NULL PRIMARY KEY,
  last_number INTEGER NOT NULL
);

-- Seeded from the highest id each table has had: AUTOINCREMENT remembers rows
-- deleted since (sqlite_sequence).
INSERT INTO tblcodesequence (table_name, last_number)
SELECT n.name, MAX(n.highest, COALESCE((SELECT seq FROM sqlite_sequence s WHERE s.name = n.name), 0))
FROM (SELECT 'tblsupplier' AS name, COALESCE(MAX(id), 0) AS highest FROM tblsupplier
      UNION ALL SELECT 'tbldesignation', COALESCE(MAX(id), 0) FROM tbldesignation
      UNION ALL SELECT 'tbluser', COALESCE(MAX(id), 0) FROM tbluser
      UNION ALL SELECT 'tblproduct', COALESCE(MAX(id), 0) FROM tblproduct
      UNION ALL SELECT 'tblpcategory', COALESCE(MAX(id), 0) FROM tblpcategory) n;
