-- Step 4: exactly once. Every write a user can try again carries an operation
-- id; writes without rows of their own to find it by (sales, master records,
-- profiles, stock counts, passwords) record it here in their transaction, with
-- what they saved under (an invoice number, a record's code).
CREATE TABLE IF NOT EXISTS operations (
  op_id       TEXT NOT NULL PRIMARY KEY,
  kind        TEXT NOT NULL,
  reference   TEXT NULL,
  created_at  TEXT NULL
);

-- What an exchange credited, in the other currency, so that it can be checked
-- against the prices without the program's arithmetic. NULL on other rows.
ALTER TABLE uwdlogs ADD COLUMN credited NUMERIC_TEXT NULL;
