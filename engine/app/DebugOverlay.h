// The debug overlay: frame time, the renderer's draw calls and triangles, and sections the game adds (the
// player's state), drawn over the frame with Dear ImGui. F3 shows and hides it. It is display only: it takes
// no input, so the game sees every key and click whether it is shown or not.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class World;
struct RenderStats;

class DebugOverlay {
public:
    // Fills the lines of one section for this frame (none: the section is left out).
    using Section = std::function<void(World& world, std::vector<std::string>& lines)>;

    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    bool visible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    void Toggle() { m_Visible = !m_Visible; }

    // Sections are drawn in the order added, under the frame figures.
    void AddSection(std::string title, Section section);

    // What the overlay showed in its last drawn frame, line by line (for tests and logs).
    const std::vector<std::string>& lastLines() const { return m_LastLines; }

private:
    friend class GameWindow;
    struct Impl;
    // Made by the window once its OpenGL context is current; null with the reason in error when ImGui fails.
    static std::unique_ptr<DebugOverlay> Create(SDL_Window* window, void* glContext, std::string& error);
    DebugOverlay();
    // Draws into the current framebuffer; does nothing while hidden.
    void Draw(World& world, float frameSeconds, const RenderStats& stats, int width, int height);

    std::unique_ptr<Impl> m_Impl;
    bool m_Visible = false;
    std::vector<std::pair<std::string, Section>> m_Sections;
    std::vector<std::string> m_LastLines;
};

}  // namespace engine
