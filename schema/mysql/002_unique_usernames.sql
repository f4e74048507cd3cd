-- Step 2: one account per user name. The program checks for names used twice
-- before this runs and names them; the key then keeps it so under concurrent
-- clients. MariaDB compares names without regard to letter case here.
ALTER TABLE users DROP INDEX idx_users_username, ADD UNIQUE KEY uq_users_username (username);
