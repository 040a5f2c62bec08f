#pragma once
// SDL's event queue as both windows read it.

namespace platform {

class MessageQueue;

// SDL turns SIGINT and SIGTERM into a quit request once its event subsystem runs (the audio
// starts it too). Without a window nothing else reads the queue: the request becomes the one
// close message a window's close would give, and everything else is dropped.
void PumpQuitRequests(MessageQueue &queue);

}  // namespace platform
