-- Step 4: exactly once. Every write a user can try again carries an operation
-- id; writes without rows of their own to find it by (sales, master records,
-- profiles, stock counts, passwords) record it here in their transaction, with
-- what they saved under (an invoice number, a record's code).
CREATE TABLE IF NOT EXISTS operations (
  op_id       VARCHAR(64)  NOT NULL PRIMARY KEY,
  kind        VARCHAR(40)  NOT NULL,
  reference   VARCHAR(255) NULL,
  created_at  VARCHAR(40)  NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- What an exchange credited, in the other currency, so that it can be checked
-- against the prices without the program's arithmetic. NULL on other rows.
ALTER TABLE uwdlogs ADD COLUMN credited DECIMAL(20,8) NULL;
