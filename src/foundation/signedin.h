#pragma once

#include <QString>

namespace ravlo {

// The signed-in account's values, set at login and kept for the life of the process.
// gUserPwd and gLoginPwd hold the stored password value (an argon2id string or a
// legacy plain value); check a typed password with verifyPassword().
struct SignedIn {
    static inline QString gUserID;
    static inline QString gUsername;
    static inline QString gUserPwd;
    static inline QString gFullname;
    static inline QString gEmail;
    static inline QString gBalance;
    static inline QString gBitcoin;
    static inline QString gAccNum;
    static inline QString gCoinPrice;
    static inline QString gBitcoinPrice;
    static inline QString gLoginPwd;
    static inline QString gNewPassword;
    static inline QString gResetUserID;
    static inline QString gExportFile;

    static void clearForTests();
};

} // namespace ravlo
