-- Step 5: password reset requests. A mailed password waits in reset_password
-- (argon2id) beside the current one until it is first used to log in;
-- reset_requested_at (UTC, ISO 8601 with milliseconds) is the last request that
-- may have sent a mail, for the one-mail-a-minute limit and the day the mailed
-- password is good for. Other software reads users too: columns are only added.
ALTER TABLE users ADD COLUMN reset_password VARCHAR(255) NULL DEFAULT NULL,
                  ADD COLUMN reset_requested_at VARCHAR(40) NULL DEFAULT NULL;
