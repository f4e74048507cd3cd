#pragma once

namespace ravlo {

// Qt 6.4's MySQL driver hands libmariadb the TLS files but has no option to
// require TLS or to check the server's host name, and it makes its connection
// handle inside open(), out of reach. While a RequiredTls that asks for it
// lives, the connection the driver opens on this thread gets both
// (MYSQL_OPT_SSL_ENFORCE, MYSQL_OPT_SSL_VERIFY_SERVER_CERT), set before the
// server is contacted, so no password goes to a server that fails the check.
// How: mysqltls.cpp.
class RequiredTls {
public:
    explicit RequiredTls(bool required);
    ~RequiredTls();
    RequiredTls(const RequiredTls &) = delete;
    RequiredTls &operator=(const RequiredTls &) = delete;

    bool required() const { return m_required; }
    // True once the driver's connect went through the check; false after an
    // open() that never reached it (then nothing was enforced).
    bool applied() const;

private:
    bool m_required;
};

} // namespace ravlo
