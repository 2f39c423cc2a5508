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

// Only what the interactive users need, and nothing that changes the object itself (no
// WRITE_DAC, WRITE_OWNER or DELETE): another user in the same session could otherwise re-ACL the
// objects and take them from everyone.
constexpr Descriptor InteractiveUsersMay(ACCESS_MASK rights) {
    return {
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
                        .mask = rights,
                        .sid = {.Revision = SID_REVISION,
                                .SubAuthorityCount = 1,
                                .IdentifierAuthority = SECURITY_NT_AUTHORITY,
                                .SubAuthority = {SECURITY_INTERACTIVE_RID}}},
    };
}

// The block is mapped for reading, and for writing by a start.
constexpr Descriptor kBlockRights = InteractiveUsersMay(SECTION_MAP_READ | SECTION_MAP_WRITE);
// The claim is only ever told to exist: an opening refused for want of rights tells it too.
constexpr Descriptor kClaimRights = InteractiveUsersMay(SYNCHRONIZE);

} // namespace

// The system only reads them.
PSECURITY_DESCRIPTOR BlockDescriptor() {
    return const_cast<Descriptor *>(&kBlockRights);
}

PSECURITY_DESCRIPTOR ClaimDescriptor() {
    return const_cast<Descriptor *>(&kClaimRights);
}
