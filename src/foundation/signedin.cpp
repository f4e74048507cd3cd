/*
 * Empties every signed-in value in one pass, reaching all fourteen SignedIn fields through their
 * addresses.
 */
#include "foundation/signedin.h"

namespace ravlo {

void SignedIn::clearForTests()
{
    for (QString *v : {&gUserID, &gUsername, &gUserPwd, &gFullname, &gEmail, &gBalance, &gBitcoin,
                       &gAccNum, &gCoinPrice, &gBitcoinPrice, &gLoginPwd, &gNewPassword,
                       &gResetUserID, &gExportFile})
        v->clear();
}

} // namespace ravlo
