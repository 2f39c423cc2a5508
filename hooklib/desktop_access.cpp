#include "hooklib/desktop_access.h"

#include <cstddef>

namespace {

// The documented layouts: a self-relative descriptor with a DACL and no owner, group or SACL
// (the system fills in the creator's owner), an ACL of one allowed-access ACE, and the
// well-known SID S-1-5-4 (INTERACTIVE), which every token of an interactive logon holds,
// elevated or not, and a service or network logon does not.
struct AllowedAce {
    ACE_HEADER header;
    ACCESS_MASK mask;
    SID sid; // with its one sub-authority
};

struct Descriptor {
    SECURITY_DESCRIPTOR_RELATIVE header;
    ACL dacl;
    AllowedAce interactive;
};

static_assert(sizeof(SID) == 12 && sizeof(AllowedAce) == 20);
static_assert(offsetof(Descriptor, dacl) == sizeof(SECURITY_DESCRIPTOR_RELATIVE));
static_assert(offsetof(Descriptor, interactive) == offsetof(Descriptor, dacl) + sizeof(ACL));
static_assert(sizeof(Descriptor) == 48);

// The object's own full rights (GENERIC_ALL maps to them), as the block and the claim are opened
// today: the block's creation asks for its standard rights as well as reading and writing.
constexpr Descriptor kInteractiveUsersOnly = {
    .header = {.Revision = SECURITY_DESCRIPTOR_REVISION,
               .Sbz1 = 0,
               .Control = SE_DACL_PRESENT | SE_SELF_RELATIVE,
               .Owner = 0,
               .Group = 0,
               .Sacl = 0,
               .Dacl = offsetof(Descriptor, dacl)},
    .dacl = {.AclRevision = ACL_REVISION,
             .Sbz1 = 0,
             .AclSize = sizeof(ACL) + sizeof(AllowedAce),
             .AceCount = 1,
             .Sbz2 = 0},
    .interactive = {.header = {.AceType = ACCESS_ALLOWED_ACE_TYPE,
                               .AceFlags = 0,
                               .AceSize = sizeof(AllowedAce)},
                    .mask = GENERIC_ALL,
                    .sid = {.Revision = SID_REVISION,
                            .SubAuthorityCount = 1,
                            .IdentifierAuthority = SECURITY_NT_AUTHORITY,
                            .SubAuthority = {SECURITY_INTERACTIVE_RID}}},
};

} // namespace

PSECURITY_DESCRIPTOR InteractiveUsersOnly() {
    // The system only reads it.
    return const_cast<Descriptor *>(&kInteractiveUsersOnly);
}
