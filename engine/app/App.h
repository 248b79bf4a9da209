// The application: the game window and its main loop, the debug overlay over it, and the application-wide
// settings game code reads (target frame rate, quit). Headless runs need none of it.
#pragma once

#include "engine/app/Application.h"
#include "engine/app/DebugOverlay.h"
#include "engine/app/GameWindow.h"
#include "engine/app/ModelViewer.h"
#include "engine/app/ScreenshotRequest.h"
#include "engine/app/WindowSettings.h"
