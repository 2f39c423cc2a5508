#include "split_token.h"

#include <aclapi.h>
#include <sddl.h>

namespace testing_support {

namespace {

HANDLE CreateTokenWithDenyOnly(WELL_KNOWN_SID_TYPE group) {
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY,
                          &own))
        return nullptr;
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(sid);
    HANDLE restricted = nullptr;
    if (CreateWellKnownSid(group, nullptr, sid, &size)) {
        SID_AND_ATTRIBUTES disabled{sid, 0};
        if (!CreateRestrictedToken(own, 0, 1, &disabled, 0, nullptr, 0, nullptr, &restricted))
            restricted = nullptr;
    }
    CloseHandle(own);
    return restricted;
}

} // namespace

HANDLE CreateOrdinaryHalfToken() {
    return CreateTokenWithDenyOnly(WinBuiltinAdministratorsSid);
}

HANDLE CreateNonInteractiveToken() {
    return CreateTokenWithDenyOnly(WinInteractiveSid);
}

bool ApplyElevatedDefaultRights(HANDLE object) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        &dacl, nullptr, &current) != ERROR_SUCCESS)
        return false;
    const bool hasDacl = dacl != nullptr;
    LocalFree(current);
    if (hasDacl)
        return false;
    PSECURITY_DESCRIPTOR elevated = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;SY)(A;;GA;;;BA)",
                                                              SDDL_REVISION_1, &elevated, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL elevatedDacl = nullptr;
    GetSecurityDescriptorDacl(elevated, &present, &elevatedDacl, &defaulted);
    const bool applied = SetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                         nullptr, nullptr, elevatedDacl, nullptr) == ERROR_SUCCESS;
    LocalFree(elevated);
    return applied;
}

} // namespace testing_support
