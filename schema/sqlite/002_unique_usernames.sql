-- Step 2: one account per user name, without regard to letter case as on
-- MariaDB. The program checks for names used twice before this runs and names
-- them. The plain index stays for exact look-ups.
CREATE UNIQUE INDEX uq_users_username ON users (username COLLATE NOCASE);
