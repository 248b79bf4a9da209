// Audio: decoded sounds (WAV, Ogg Vorbis), the output device (speakers, or a deterministic loopback mix for
// headless runs), voices with pitch, gain, panning and low-pass. OpenAL Soft stays behind these headers.
#pragma once

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/audio/MixerState.h"
#include "engine/audio/SoundData.h"
