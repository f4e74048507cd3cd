#include "foundation/mysqltls.h"

#include <mysql.h>

#include <dlfcn.h>

// The driver plugin calls mysql_real_connect right after creating its handle
// and setting the options it knows. The program defines that function itself
// and exports it (CMakeLists.txt): the dynamic linker looks in the executable
// before libmariadb, so the plugin's call lands here, where the two options are
// set on the handle, and goes on to libmariadb's own function.

namespace {

struct Demand {
    bool required = false;
    bool applied = false;
};
thread_local Demand t_demand;

using Connect = MYSQL *(*)(MYSQL *, const char *, const char *, const char *, const char *, unsigned int,
                           const char *, unsigned long);

Connect libmariadbConnect()
{
    // The version the driver links against; RTLD_NEXT skips this definition.
    static const Connect real =
        reinterpret_cast<Connect>(dlvsym(RTLD_NEXT, "mysql_real_connect", "libmysqlclient_18"));
    return real;
}

} // namespace

extern "C" MYSQL *mysql_real_connect(MYSQL *mysql, const char *host, const char *user, const char *password,
                                     const char *db, unsigned int port, const char *unixSocket,
                                     unsigned long clientFlags)
{
    const Connect real = libmariadbConnect();
    if (!real)
        return nullptr;   // applied stays false: the caller refuses the connection
    if (t_demand.required) {
        const my_bool on = 1;
        if (mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on) != 0
            || mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) != 0)
            return nullptr;
        t_demand.applied = true;
    }
    return real(mysql, host, user, password, db, port, unixSocket, clientFlags);
}

namespace ravlo {

RequiredTls::RequiredTls(bool required) : m_required(required) { t_demand = {required, false}; }

RequiredTls::~RequiredTls() { t_demand = {}; }

bool RequiredTls::applied() const { return t_demand.applied; }

} // namespace ravlo
