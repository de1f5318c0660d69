/*
 * Defines the shared entry state and the identity texts; the version's leading space lets it
 * follow a name directly.
 */
#include "module/core/module_identity.h"

namespace core {

Entry_State Entry;
const char* const Program_Name = "The Drevmoor Castle";
const char* const Version_Text = " v2.30";

}  // namespace core
