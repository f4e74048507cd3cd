-- RAVLO schema step 1 for MariaDB / MySQL: the first schema. Idempotent, so a database made before schema versions existed passes through it unchanged.
-- Money and counts are exact decimals; dates are text because the program writes
-- both "M/d/yyyy" and the general date-and-time form.

CREATE TABLE IF NOT EXISTS users (
  id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  username    VARCHAR(100) NOT NULL,
  pwd         VARCHAR(255) NULL,
  password    VARCHAR(255) NULL,
  firstname   VARCHAR(100) NULL,
  lastname    VARCHAR(100) NULL,
  email       VARCHAR(255) NULL,
  address     VARCHAR(255) NULL,
  mobile      VARCHAR(50)  NULL,
  balance     DECIMAL(20,8) NOT NULL DEFAULT 0,
  bitcoin     DECIMAL(20,8) NOT NULL DEFAULT 0,
  status      VARCHAR(10)  NOT NULL DEFAULT '1',
  accnum      VARCHAR(64)  NULL,
  updated_at  VARCHAR(40)  NULL,
  KEY idx_users_username (username)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The login relation: the same accounts under the same ids, so a balance written
-- through either name is one balance.
CREATE OR REPLACE VIEW user_details AS
  SELECT id, username, pwd, status AS Status, firstname, lastname, email,
         balance, bitcoin, accnum
  FROM users;

CREATE TABLE IF NOT EXISTS prices (
  id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  price       DECIMAL(20,8) NOT NULL,
  created_at  VARCHAR(40) NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS uwdlogs (
  id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  user_id     BIGINT NOT NULL,
  trxid       VARCHAR(64)  NULL,
  amount      DECIMAL(20,8) NULL,
  toacc       VARCHAR(64)  NULL,
  charge      DECIMAL(20,8) NULL,
  `desc`      VARCHAR(255) NULL,
  description VARCHAR(255) NULL,
  balance     DECIMAL(20,8) NULL,
  flag        VARCHAR(10)  NULL,
  status      VARCHAR(10)  NULL,
  created_at  VARCHAR(40)  NULL,
  op_id       VARCHAR(64)  NULL,
  UNIQUE KEY uq_uwdlogs_trxid (trxid),
  KEY idx_uwdlogs_user_id (user_id),
  KEY idx_uwdlogs_op_id (op_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tblsupplier (
  id               BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  SupplierCD       VARCHAR(32)  NOT NULL,
  Description      VARCHAR(255) NULL,
  ContactPerson    VARCHAR(255) NULL,
  BusinessNo       VARCHAR(64)  NULL,
  TelefaxNo        VARCHAR(64)  NULL,
  MobileNo         VARCHAR(64)  NULL,
  Email            VARCHAR(255) NULL,
  Address          VARCHAR(255) NULL,
  CityTown         VARCHAR(100) NULL,
  Province         VARCHAR(100) NULL,
  ZipCode          VARCHAR(20)  NULL,
  DateEncoded      VARCHAR(40)  NULL,
  EncodedBy        VARCHAR(100) NULL,
  Status           VARCHAR(50)  NULL,
  SearchTerm       VARCHAR(255) NULL,
  Remarks          TEXT NULL,
  LastDateModified VARCHAR(40)  NULL,
  ModifiedBy       VARCHAR(100) NULL,
  UNIQUE KEY uq_tblsupplier_code (SupplierCD)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tblproduct (
  id               BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  ProductCD        VARCHAR(32)  NOT NULL,
  Description      VARCHAR(255) NULL,
  UnitPrice        DECIMAL(20,8) NULL,
  SellingPrice     DECIMAL(20,8) NULL,
  CategoryCD       VARCHAR(32)  NULL,
  SupplierCD       VARCHAR(32)  NULL,
  Status           VARCHAR(50)  NULL,
  DateEncoded      VARCHAR(40)  NULL,
  EncodedBy        VARCHAR(100) NULL,
  Remarks          TEXT NULL,
  StockonHand      DECIMAL(20,8) NOT NULL DEFAULT 0,
  LastDateModified VARCHAR(40)  NULL,
  ModifiedBy       VARCHAR(100) NULL,
  UNIQUE KEY uq_tblproduct_code (ProductCD),
  KEY idx_tblproduct_category (CategoryCD),
  KEY idx_tblproduct_description (Description),
  KEY idx_tblproduct_stock (StockonHand)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tblpcategory (
  id               BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CategoryCD       VARCHAR(32)  NOT NULL,
  Description      VARCHAR(255) NULL,
  Remarks          TEXT NULL,
  LastDateModified VARCHAR(40)  NULL,
  ModifiedBy       VARCHAR(100) NULL,
  UNIQUE KEY uq_tblpcategory_code (CategoryCD)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tbluser (
  id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  UserCD      VARCHAR(32)  NOT NULL,
  Fullname    VARCHAR(255) NULL,
  Username    VARCHAR(100) NULL,
  Designation VARCHAR(100) NULL,
  Status      VARCHAR(50)  NULL,
  Remarks     TEXT NULL,
  UNIQUE KEY uq_tbluser_code (UserCD)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tbldesignation (
  id               BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  DesignationCD    VARCHAR(32)  NOT NULL,
  Description      VARCHAR(255) NULL,
  Remarks          TEXT NULL,
  DateEncoded      VARCHAR(40)  NULL,
  EncodedBy        VARCHAR(100) NULL,
  LastDateModified VARCHAR(40)  NULL,
  ModifiedBy       VARCHAR(100) NULL,
  UNIQUE KEY uq_tbldesignation_code (DesignationCD)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tblcitytown (
  id               BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  CityTown         VARCHAR(100) NULL,
  Province         VARCHAR(100) NULL,
  ZipCode          VARCHAR(20)  NOT NULL,
  DateCreated      VARCHAR(40)  NULL,
  CreatedBy        VARCHAR(100) NULL,
  LastDateModified VARCHAR(40)  NULL,
  ModifiedBy       VARCHAR(100) NULL,
  UNIQUE KEY uq_tblcitytown_zip (ZipCode)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tblsales (
  id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  InvoiceNo   VARCHAR(32)  NULL,
  ProductCD   VARCHAR(32)  NULL,
  Description VARCHAR(255) NULL,
  UnitPrice   DECIMAL(20,8) NULL,
  Quantity    DECIMAL(20,8) NULL,
  SubTotal    DECIMAL(20,8) NULL,
  CashTend    DECIMAL(20,8) NULL,
  CashChange  DECIMAL(20,8) NULL,
  DateEncoded VARCHAR(40)  NULL,
  EncodedBy   VARCHAR(100) NULL,
  KEY idx_tblsales_invoice (InvoiceNo)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS tblstatus (
  id          BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  StatusCD    VARCHAR(32)  NOT NULL,
  Description VARCHAR(255) NULL,
  Remarks     TEXT NULL,
  UNIQUE KEY uq_tblstatus_code (StatusCD)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
