-- RAVLO schema step 1 for the embedded SQLite database: the first schema. Idempotent.
-- Amounts are kept as exact decimal text (SQLite has no decimal type; NUMERIC
-- would round them through binary doubles); compute with them in the program,
-- or CAST in SQL. Their type NUMERIC_TEXT gives them SQLite's TEXT affinity
-- while Qt still reports them as numbers, so they read back like MariaDB's DECIMAL.
-- Counts (StockonHand, Quantity) are NUMERIC, so SQL compares them as numbers.
-- Dates are text: the program writes both "M/d/yyyy" and the general
-- date-and-time form.

CREATE TABLE IF NOT EXISTS users (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  username    TEXT NOT NULL,
  pwd         TEXT NULL,
  password    TEXT NULL,
  firstname   TEXT NULL,
  lastname    TEXT NULL,
  email       TEXT NULL,
  address     TEXT NULL,
  mobile      TEXT  NULL,
  balance     NUMERIC_TEXT NOT NULL DEFAULT '0',
  bitcoin     NUMERIC_TEXT NOT NULL DEFAULT '0',
  status      TEXT  NOT NULL DEFAULT '1',
  accnum      TEXT  NULL,
  updated_at  TEXT  NULL
);

-- The login relation: the same accounts under the same ids, so a balance written
-- through either name is one balance.
CREATE VIEW IF NOT EXISTS user_details AS
  SELECT id, username, pwd, status AS Status, firstname, lastname, email,
         balance, bitcoin, accnum
  FROM users;

CREATE TABLE IF NOT EXISTS prices (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  price       NUMERIC_TEXT NOT NULL,
  created_at  TEXT NULL
);

CREATE TABLE IF NOT EXISTS uwdlogs (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id     INTEGER NOT NULL,
  trxid       TEXT  NULL,
  amount      NUMERIC_TEXT NULL,
  toacc       TEXT  NULL,
  charge      NUMERIC_TEXT NULL,
  "desc"      TEXT NULL,
  description TEXT NULL,
  balance     NUMERIC_TEXT NULL,
  flag        TEXT  NULL,
  status      TEXT  NULL,
  created_at  TEXT  NULL,
  op_id       TEXT  NULL
);

CREATE TABLE IF NOT EXISTS tblsupplier (
  id               INTEGER PRIMARY KEY AUTOINCREMENT,
  SupplierCD       TEXT  NOT NULL,
  Description      TEXT NULL,
  ContactPerson    TEXT NULL,
  BusinessNo       TEXT  NULL,
  TelefaxNo        TEXT  NULL,
  MobileNo         TEXT  NULL,
  Email            TEXT NULL,
  Address          TEXT NULL,
  CityTown         TEXT NULL,
  Province         TEXT NULL,
  ZipCode          TEXT  NULL,
  DateEncoded      TEXT  NULL,
  EncodedBy        TEXT NULL,
  Status           TEXT  NULL,
  SearchTerm       TEXT NULL,
  Remarks          TEXT NULL,
  LastDateModified TEXT  NULL,
  ModifiedBy       TEXT NULL
);

CREATE TABLE IF NOT EXISTS tblproduct (
  id               INTEGER PRIMARY KEY AUTOINCREMENT,
  ProductCD        TEXT  NOT NULL,
  Description      TEXT NULL,
  UnitPrice        NUMERIC_TEXT NULL,
  SellingPrice     NUMERIC_TEXT NULL,
  CategoryCD       TEXT  NULL,
  SupplierCD       TEXT  NULL,
  Status           TEXT  NULL,
  DateEncoded      TEXT  NULL,
  EncodedBy        TEXT NULL,
  Remarks          TEXT NULL,
  StockonHand      NUMERIC NOT NULL DEFAULT 0,
  LastDateModified TEXT  NULL,
  ModifiedBy       TEXT NULL
);

CREATE TABLE IF NOT EXISTS tblpcategory (
  id               INTEGER PRIMARY KEY AUTOINCREMENT,
  CategoryCD       TEXT  NOT NULL,
  Description      TEXT NULL,
  Remarks          TEXT NULL,
  LastDateModified TEXT  NULL,
  ModifiedBy       TEXT NULL
);

CREATE TABLE IF NOT EXISTS tbluser (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  UserCD      TEXT  NOT NULL,
  Fullname    TEXT NULL,
  Username    TEXT NULL,
  Designation TEXT NULL,
  Status      TEXT  NULL,
  Remarks     TEXT NULL
);

CREATE TABLE IF NOT EXISTS tbldesignation (
  id               INTEGER PRIMARY KEY AUTOINCREMENT,
  DesignationCD    TEXT  NOT NULL,
  Description      TEXT NULL,
  Remarks          TEXT NULL,
  DateEncoded      TEXT  NULL,
  EncodedBy        TEXT NULL,
  LastDateModified TEXT  NULL,
  ModifiedBy       TEXT NULL
);

CREATE TABLE IF NOT EXISTS tblcitytown (
  id               INTEGER PRIMARY KEY AUTOINCREMENT,
  CityTown         TEXT NULL,
  Province         TEXT NULL,
  ZipCode          TEXT  NOT NULL,
  DateCreated      TEXT  NULL,
  CreatedBy        TEXT NULL,
  LastDateModified TEXT  NULL,
  ModifiedBy       TEXT NULL
);

CREATE TABLE IF NOT EXISTS tblsales (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  InvoiceNo   TEXT  NULL,
  ProductCD   TEXT  NULL,
  Description TEXT NULL,
  UnitPrice   NUMERIC_TEXT NULL,
  Quantity    NUMERIC NULL,
  SubTotal    NUMERIC_TEXT NULL,
  CashTend    NUMERIC_TEXT NULL,
  CashChange  NUMERIC_TEXT NULL,
  DateEncoded TEXT  NULL,
  EncodedBy   TEXT NULL
);

CREATE TABLE IF NOT EXISTS tblstatus (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  StatusCD    TEXT  NOT NULL,
  Description TEXT NULL,
  Remarks     TEXT NULL
);

CREATE INDEX IF NOT EXISTS idx_users_username ON users (username);
CREATE UNIQUE INDEX IF NOT EXISTS uq_uwdlogs_trxid ON uwdlogs (trxid);
CREATE INDEX IF NOT EXISTS idx_uwdlogs_user_id ON uwdlogs (user_id);
CREATE INDEX IF NOT EXISTS idx_uwdlogs_op_id ON uwdlogs (op_id);
CREATE UNIQUE INDEX IF NOT EXISTS uq_tblsupplier_code ON tblsupplier (SupplierCD);
CREATE UNIQUE INDEX IF NOT EXISTS uq_tblproduct_code ON tblproduct (ProductCD);
CREATE INDEX IF NOT EXISTS idx_tblproduct_category ON tblproduct (CategoryCD);
CREATE INDEX IF NOT EXISTS idx_tblproduct_description ON tblproduct (Description);
CREATE INDEX IF NOT EXISTS idx_tblproduct_stock ON tblproduct (StockonHand);
CREATE UNIQUE INDEX IF NOT EXISTS uq_tblpcategory_code ON tblpcategory (CategoryCD);
CREATE UNIQUE INDEX IF NOT EXISTS uq_tbluser_code ON tbluser (UserCD);
CREATE UNIQUE INDEX IF NOT EXISTS uq_tbldesignation_code ON tbldesignation (DesignationCD);
CREATE UNIQUE INDEX IF NOT EXISTS uq_tblcitytown_zip ON tblcitytown (ZipCode);
CREATE INDEX IF NOT EXISTS idx_tblsales_invoice ON tblsales (InvoiceNo);
CREATE UNIQUE INDEX IF NOT EXISTS uq_tblstatus_code ON tblstatus (StatusCD);

-- A view is read-only in SQLite; route balance and profile writes to users.
CREATE TRIGGER IF NOT EXISTS user_details_update INSTEAD OF UPDATE ON user_details
BEGIN
  UPDATE users SET username = NEW.username, pwd = NEW.pwd, status = NEW.Status,
         firstname = NEW.firstname, lastname = NEW.lastname, email = NEW.email,
         balance = NEW.balance, bitcoin = NEW.bitcoin, accnum = NEW.accnum
   WHERE id = OLD.id;
END;
