// The advisory lock (flock) that a live process holds on a file while it works on it. The
// system drops it when the process ends however it ends, so a peer that can take it knows
// that whoever held it has gone; peers that only look at the file see no difference.
#pragma once

namespace platform {

// Takes the open file's advisory lock without waiting; false while another open of the file
// (a live process) holds it. Held until the file is closed.
bool Take_Holder_Lock(int fd);

}  // namespace platform
