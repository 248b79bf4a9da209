// Audio: clips (WAV, Ogg Vorbis), sources with pitch, loop, one-shots, spatial blend and roll-off, the
// listener and its global pause, mixers with groups and timed snapshots; OpenAL Soft stays behind these.
// The world's audio subsystem is engine/audio/AudioSystem.h, included where it is used.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/audio/MixerState.h"
#include "engine/audio/SoundData.h"
