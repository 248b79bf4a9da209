// Dear ImGui over SDL2 and OpenGL 3: one window in the top-left corner that takes no input.
#include "engine/app/DebugOverlay.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <array>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// Owns the ImGui context and remembers which backends started, so that an overlay whose creation
// failed halfway undoes just what was done.
struct DebugOverlay::Impl {
    ImGuiContext* context = nullptr;
    bool sdlBackend = false, glBackend = false;
    // The last second or so of frame times, for a steady average.
    std::array<float, 60> frameTimes{};
    // Counts all frames drawn or hidden, not the filled slots; its remainder by 60 is the slot to
    // write next.
    std::size_t frameCount = 0;

    ~Impl() {
        if (!context) return;
        // The backends shut down against the current context, so this one is selected first. They
        // go before the context, which holds their data.
        ImGui::SetCurrentContext(context);
        if (glBackend) ImGui_ImplOpenGL3_Shutdown();
        if (sdlBackend) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context);
    }
};

DebugOverlay::DebugOverlay() : m_Impl(std::make_unique<Impl>()) {}
DebugOverlay::~DebugOverlay() = default;

std::unique_ptr<DebugOverlay> DebugOverlay::Create(SDL_Window* window, void* glContext, std::string& error) {
    std::unique_ptr<DebugOverlay> overlay(new DebugOverlay());
    Impl& impl = *overlay->m_Impl;
    IMGUI_CHECKVERSION();
    impl.context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini in whatever folder the game was started from
    io.LogFilename = nullptr;
    // The overlay is never given events, so it never wants the keyboard or the mouse; and the cursor belongs to
    // the game's cursor lock and visibility, not to it.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    impl.sdlBackend = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    // Its shaders in the context's own GLSL: an ES context compiles only GLSL ES.
    impl.glBackend = impl.sdlBackend && ImGui_ImplOpenGL3_Init(epoxy_is_desktop_gl() ? "#version 330 core" : "#version 300 es");
    if (!impl.glBackend) {
        error = "the debug overlay (Dear ImGui) could not start its SDL2 and OpenGL 3 backends";
        return nullptr;
    }
    return overlay;
}

void DebugOverlay::AddSection(std::string title, Section section) {
    m_Sections.emplace_back(std::move(title), std::move(section));
}

void DebugOverlay::Draw(World& world, float frameSeconds, const RenderStats& stats, int width, int height) {
    Impl& impl = *m_Impl;
    // Recorded before the visibility test, so the average is already steady when the overlay is
    // shown.
    impl.frameTimes[impl.frameCount++ % impl.frameTimes.size()] = frameSeconds;
    if (!m_Visible) return;
    // Until the ring is full only the written slots count: after 10 frames the average is over 10,
    // and the 61st frame overwrites slot 0.
    const std::size_t samples = std::min(impl.frameCount, impl.frameTimes.size());
    const float average =
        std::accumulate(impl.frameTimes.begin(), impl.frameTimes.begin() + static_cast<long>(samples), 0.0f) /
        static_cast<float>(samples);

    // Cleared after the early return, so while hidden the lines of the last drawn frame remain.
    m_LastLines.clear();
    char line[160];
    std::snprintf(line, sizeof line, "frame %.2f ms (%.0f fps), average %.2f ms", frameSeconds * 1000.0f,
                  frameSeconds > 0 ? 1.0f / frameSeconds : 0.0f, average * 1000.0f);
    m_LastLines.emplace_back(line);
    std::snprintf(line, sizeof line, "draw calls %d, triangles %lld, renderers %d", stats.drawCalls,
                  static_cast<long long>(stats.triangles), stats.visibleRenderers);
    m_LastLines.emplace_back(line);
    std::snprintf(line, sizeof line, "%d x %d", width, height);
    m_LastLines.emplace_back(line);
    for (auto& [title, section] : m_Sections) {
        std::vector<std::string> lines;
        // A section that throws a standard exception has its lines replaced by the failure text,
        // and the other sections are still drawn.
        try {
            section(world, lines);
        } catch (const std::exception& failure) {
            lines = {std::string("(failed: ") + failure.what() + ")"};
        }
        if (lines.empty()) continue;
        m_LastLines.push_back(title + ":");
        for (std::string& text : lines) m_LastLines.push_back("  " + text);
    }

    ImGui::SetCurrentContext(impl.context);
    // ImGui needs both backends' new-frame calls, which bring its device objects, display size and
    // time up to date, before its own NewFrame.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.6f);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    // The text goes in unformatted, so a percent sign in a section's line is printed as it is.
    if (ImGui::Begin("Debug", nullptr, kFlags))
        for (const std::string& text : m_LastLines) ImGui::TextUnformatted(text.c_str());
    // ImGui requires End after every Begin, even one that returned false, so it stands outside the
    // if.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine
