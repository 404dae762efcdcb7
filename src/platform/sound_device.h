// sound_device.h — the audio device behind the kit's mixer (called by kitInit / kitEnd only).
#pragma once

// Opens the output for the mixer. headless 1 opens no device: the mixer is then pulled through
// mixAudio. Window mode opens an SDL audio device whose callback pulls the same mixer.
// Returns 0, or -1 when no device could be opened (reported on standard error); the game may go
// on without sound then, the mixer keeps its state and sounds stay valid.
int kitAudioOpen(int headless);
// Closes the device (if any) and releases every sound; safe to call twice or without kitAudioOpen.
void kitAudioClose();
