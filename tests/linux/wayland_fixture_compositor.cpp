// A Wayland compositor just big enough to show what the saver does with what real compositors
// here cannot give on demand: pointer travel, buttons, touch, keyboard focus coming and going, an
// output unplugged or rescaled, fractional scales, a surface that is not shown, a compositor
// without xdg-shell or one that goes away, one that holds on to buffers or is too old for
// damage in buffer pixels. It runs the saver as its only client, plays one scenario to it and
// says whether the saver did what it must; it reads back a picture the saver gives it, to compare
// with the offscreen snapshot; and, as a compositor that keeps a texture of each surface, it
// builds its copy of a surface only from what each commit damaged, which must then be the whole
// buffer committed (surface_copy.h).
//   wayland_fixture_compositor FOLDER SCENARIO ORRERY [ARGS...]
// The scenario adds the mode, --fullscreen or a --window of WindowSize, to the saver's ARGS.
// FOLDER is one that no other user can write (scripts/lib/private-folder.sh): the compositor's
// socket and the saver's output go into a folder of the run's own made in it.
// Exit status 0 when it did, 1 with the reasons when it did not.
#include "fractional-scale-v1-server-protocol.h"
#include "png_file.h"
#include "surface_copy.h"
#include "viewporter-server-protocol.h"
#include "xdg-shell-server-protocol.h"

#include <wayland-server.h>

#include <linux/input-event-codes.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Converts to any request handler that does nothing.
constexpr auto ignore = [](auto...) {};

void destroyResource(wl_client *, wl_resource *resource)
{
    wl_resource_destroy(resource);
}

struct OutputSize
{
    int width;
    int height;
};

// The outputs' pixel sizes, small so that the software renderer keeps up on a loaded machine;
// each a whole number of points at scale 2 and at 1.5.
constexpr OutputSize OutputSizes[] = { { 360, 240 }, { 240, 168 } };
constexpr OutputSize WindowSize = { 200, 100 };  // the --window's, in the compositor's coordinates
constexpr int CommitsToWait = 6;  // frames that show the saver kept running after a step
// The damage scenarios' frames: each step's, those of a run, and how many of the last are measured.
constexpr int DamageStepFrames = 100;
constexpr int DamageFrames = 300;
// The median share of a picture that a frame may damage in them, on pictures of at least
// MeasuredPixels: the world's 50 bodies and 173 satellites, which move in every frame, are as
// large on any picture, and an 8-pixel tile is damaged whole, so that they fill a small one.
constexpr double MostDamagedShare = 0.25;
constexpr long MeasuredPixels = 1280 * 720;
// How long the compositor that holds buffers keeps its oldest, once it holds as many as the saver
// makes, in milliseconds: about two of the saver's frames.
constexpr int HoldMilliseconds = 20;
constexpr int SaverBuffers = 3;

// Each scenario, the outputs it starts with and the steps it plays; the saver must end (or, for
// gone and no-xdg-shell, fail) after the last step and not before.
struct Scenario
{
    const char *name;
    int outputs;
    int steps;
    bool window = false;    // --window, not --fullscreen
    int scale = 1;          // the outputs' wl_output.scale
    int fractional120 = 0;  // their true scale, in 120ths, when it is a fraction: then the
                            // compositor offers a viewporter and fractional scales
    OutputSize pixels = { 0, 0 };  // the first output's, when not OutputSizes' first
    int compositorVersion = 4;     // wl_compositor's: below 4, damage is in surface coordinates
    int frames = DamageFrames;     // a damage scenario's frames before its key
};

constexpr Scenario Scenarios[] = {
    { "pointer", 1, 2 },               // 4 pixels of travel, then a fifth
    { "pointer-other-output", 2, 2 },  // into one output's surface, then into the other's
    { "button", 1, 1 },
    { "wheel", 1, 1 },
    { "touch", 1, 1 },
    { "close", 1, 1 },                 // the compositor closes the toplevel
    { "output-removed", 2, 2 },        // the second output goes; the first goes on; a key
    { "output-added", 1, 2 },          // a second output comes and gets its picture; a key
    { "hidden", 2, 1 },                // no frame is asked for on the second output; a key
    { "gone", 1, 1 },                  // the compositor drops the connection: exit 1
    { "no-xdg-shell", 0, 0 },          // only wl_compositor: exit 1
    { "picture", 1, 1 },               // a frame asked for late; the next picture is the snapshot
    { "picture-scale-2", 1, 1, false, 2 },        // the same at scale 2
    { "picture-fractional", 1, 1, false, 2, 180 },  // and at 1.5
    { "window-scale-change", 1, 2, true },        // the window's output goes to scale 2; a key
    { "window-fractional", 1, 1, true, 2, 180 },  // a window at 1.5; a key
    { "focus-other-client", 1, 2 },    // the keyboard focus comes, then leaves for another client
    { "focus-own-surfaces", 2, 3 },    // it moves from one output's surface to the other's; a key
    { "focus-output-removed", 2, 3 },  // the output under the focused surface goes; a key
    { "unfocused", 1, 1 },             // no keyboard focus ever; a button
    // DamageFrames frames on an output of 1920x1080, then a key; the damage per frame is printed.
    { "damage", 1, 1, false, 1, 0, { 1920, 1080 } },
    // The same from the 2000th frame on, 20 s into the animation, where as many satellites fly
    // as later: the figure for the performance page, measured by hand (about 25 s).
    { "damage-steady", 1, 1, false, 1, 0, { 1920, 1080 }, 4, 2000 + DamageFrames },
    // The window resized to 1600x900 and 1280x720, DamageStepFrames frames apart; a key.
    { "damage-resize", 1, 3, true },
    // The output's scale goes to 2 and back, its pixels kept, DamageStepFrames frames apart; a key.
    { "damage-scale", 1, 3, false, 1, 0, { 1280, 720 } },
    // Every buffer held until the saver has no other, then the oldest released a while later.
    { "damage-held", 1, 1, false, 1, 0, { 1280, 720 } },
    // wl_compositor version 3, at scale 2: damage in the surface's coordinates.
    { "damage-compositor-3", 1, 1, false, 2, 0, { 1280, 720 }, 3 },
    // A window resized to more than wl_shm can share: exit 1, with a line that says so.
    { "huge-window", 1, 1, true },
    // The saver's files may not grow, so its shared memory cannot: exit 1, with a line.
    { "no-shared-memory", 1, 0 },
    { "locked", 2, 0 },                // no keyboard focus ever, as behind a lock: exit 3 by itself
};

// The saver's frame period in the picture scenario (its --delay), and how long its second frame
// callback is held back, in periods: the picture then comes half a period from any tick, so its
// commit time tells which frame of the clock it is, give or take one on a loaded machine.
constexpr double PicturePeriodSeconds = 0.5;
constexpr double PictureHoldPeriods = 10.5;

class Fixture;

struct Surface
{
    Surface(Fixture *fixture, wl_resource *resource) : fixture(fixture), resource(resource) {}

    Fixture *fixture;
    wl_resource *resource;
    wl_resource *toplevel = nullptr;
    wl_resource *shellSurface = nullptr;
    int output = -1;  // index into the outputs; -1 when not full screen
    wl_resource *pendingBuffer = nullptr;
    std::vector<wl_resource *> pendingFrames;
    wl_resource *fractionalScale = nullptr;
    int buffers = 0;  // commits that brought a buffer
    int pendingScale = 1;  // wl_surface.set_buffer_scale, then as committed
    int scale = 1;
    OutputSize pendingDestination = { -1, -1 };  // the viewport's, then as committed; -1: none
    OutputSize destination = { -1, -1 };
    bool configured = false;
    bool gone = false;
    std::vector<std::string> sizes;  // of the buffers committed, "WxH"
    std::string lastState;           // of the last commit with a buffer: "WxH scale N[ viewport WxH]"
    std::vector<std::uint8_t> secondPicture;  // RGB rows, top first
    std::vector<std::chrono::steady_clock::time_point> commitTimes;  // of the first two buffers
    std::chrono::steady_clock::time_point lateFrameSent;              // the picture scenario's callback
    // The compositor's copy built from damage, and what each commit with a buffer did to it; a
    // commit renews the copy when there is nothing to carry over: the first, or one of another
    // size, scale or viewport.
    SurfaceCopy copy;
    struct Damage
    {
        SurfaceCopy::Commit commit;
        bool renewed;
    };
    std::vector<Damage> damage;
    std::chrono::steady_clock::time_point firstConfigureSent;
};

// A buffer the compositor holds on to, and its pixels when it was committed: the saver must not
// draw into it until it is released.
struct HeldBuffer
{
    wl_listener destroyed;
    wl_resource *buffer;
    std::vector<std::uint8_t> pixels;
};

std::vector<std::uint8_t> bytesOf(wl_shm_buffer *buffer)
{
    wl_shm_buffer_begin_access(buffer);
    const auto *data = static_cast<const std::uint8_t *>(wl_shm_buffer_get_data(buffer));
    std::vector<std::uint8_t> bytes(data, data + static_cast<size_t>(wl_shm_buffer_get_stride(buffer))
                                                      * wl_shm_buffer_get_height(buffer));
    wl_shm_buffer_end_access(buffer);
    return bytes;
}

// The buffer's pixels as RGB rows, top first; empty unless it is XRGB8888 or ARGB8888, whose
// pixels are 32-bit words 0xAARRGGBB in the machine's byte order.
std::vector<std::uint8_t> rgbOf(wl_shm_buffer *buffer)
{
    std::vector<std::uint8_t> rgb;
    const uint32_t format = wl_shm_buffer_get_format(buffer);
    if (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888)
        return rgb;
    const int width = wl_shm_buffer_get_width(buffer);
    const int height = wl_shm_buffer_get_height(buffer);
    const int stride = wl_shm_buffer_get_stride(buffer);
    wl_shm_buffer_begin_access(buffer);
    const auto *data = static_cast<const std::uint8_t *>(wl_shm_buffer_get_data(buffer));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t word;
            std::memcpy(&word, data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
            rgb.push_back((word >> 16) & 0xff);
            rgb.push_back((word >> 8) & 0xff);
            rgb.push_back(word & 0xff);
        }
    }
    wl_shm_buffer_end_access(buffer);
    return rgb;
}

struct Output
{
    Output(Fixture *fixture, int index) : fixture(fixture), index(index) {}

    Fixture *fixture;
    int index;
    wl_global *global = nullptr;
    std::vector<wl_resource *> resources;
};

class Fixture
{
public:
    explicit Fixture(const Scenario &scenario) : setting(scenario), scenario(scenario.name), steps(scenario.steps),
        startOutputs(scenario.outputs), outputScale(scenario.scale) {}
    int run(const std::string &folder, char **command);

    void bufferCommitted(Surface &surface);
    void releaseBuffer(wl_resource *buffer);
    void addOutput(int index);
    int outputOf(wl_resource *outputResource) const;
    OutputSize outputPixels(int index) const;
    OutputSize logicalSize(int index) const;
    bool picture() const { return scenario.rfind("picture", 0) == 0; }
    bool damageScenario() const { return scenario.rfind("damage", 0) == 0; }

    const Scenario &setting;
    std::string scenario;
    int steps;
    int startOutputs;
    int outputScale;
    wl_display *display = nullptr;
    std::vector<Surface *> surfaces;  // every surface ever made; freed at the end
    std::vector<Output *> outputs;
    std::vector<wl_resource *> pointers, keyboards, touches;
    bool cursorHidden = false;
    bool removedOutputKeptItsSurface = false;
    uint32_t enterSerial = 0;
    int phase = 0;  // how far the scenario has gone
    int commitsAtPhase = 0;
    std::vector<std::string> faults;
    wl_event_source *lateFrames = nullptr;  // the picture scenario's held-back frame
    OutputSize windowSize = WindowSize;     // as last configured
    std::deque<HeldBuffer *> held;          // oldest first
    wl_event_source *holdTimer = nullptr;

private:
    void firstBuffer(Surface &surface);
    void step(Surface &surface);
    Surface *onOutput(int index) const;
    Surface *window() const;
    void keyboardEnter(Surface &surface);
    void keyboardLeave(Surface &surface);
    void enterPointer(Surface &surface, double x, double y);
    void movePointer(double x, double y);
    void pressKey(Surface &surface);
    void configure(Surface &surface, OutputSize size);
    void rescale(int scale);
    void releaseOldest();
    void checkVerdict(int status, const std::string &stderrText);
    void checkScale(const Surface &surface);
    void checkDamage(const Surface &surface);
    void checkPicture(char *orrery, const std::string &runtime);

    pid_t child = -1;
    bool childDone = false;
    int childStatus = 0;
};

// --- wl_compositor, wl_surface, wl_region -------------------------------------------------------

const struct wl_region_interface regionImplementation = { destroyResource, ignore, ignore };

const struct wl_surface_interface surfaceImplementation = {
    destroyResource,
    [](wl_client *, wl_resource *resource, wl_resource *buffer, int32_t, int32_t) {
        static_cast<Surface *>(wl_resource_get_user_data(resource))->pendingBuffer = buffer;
    },
    [](wl_client *, wl_resource *resource, int32_t x, int32_t y, int32_t width, int32_t height) {
        static_cast<Surface *>(wl_resource_get_user_data(resource))->copy.damageSurface({ x, y, width, height });
    },
    [](wl_client *client, wl_resource *resource, uint32_t id) {
        wl_resource *callback = wl_resource_create(client, &wl_callback_interface, 1, id);
        static_cast<Surface *>(wl_resource_get_user_data(resource))->pendingFrames.push_back(callback);
    },
    ignore,
    ignore,
    [](wl_client *, wl_resource *resource) {
        auto *surface = static_cast<Surface *>(wl_resource_get_user_data(resource));
        if (surface->toplevel && !surface->configured) {
            // As sway does: the first configure leaves the size to the client.
            wl_array states;
            wl_array_init(&states);
            if (surface->output >= 0)
                *static_cast<uint32_t *>(wl_array_add(&states, sizeof(uint32_t))) = XDG_TOPLEVEL_STATE_FULLSCREEN;
            xdg_toplevel_send_configure(surface->toplevel, 0, 0, &states);
            wl_array_release(&states);
            xdg_surface_send_configure(surface->shellSurface, wl_display_next_serial(surface->fixture->display));
            surface->configured = true;
            surface->firstConfigureSent = std::chrono::steady_clock::now();
        }
        const bool rescaled = surface->scale != surface->pendingScale
                              || surface->destination.width != surface->pendingDestination.width
                              || surface->destination.height != surface->pendingDestination.height;
        surface->scale = surface->pendingScale;
        surface->destination = surface->pendingDestination;
        if (surface->pendingBuffer) {
            wl_shm_buffer *shm = wl_shm_buffer_get(surface->pendingBuffer);
            if (shm) {
                const std::string size = std::to_string(wl_shm_buffer_get_width(shm)) + "x"
                                         + std::to_string(wl_shm_buffer_get_height(shm));
                const bool renewed = surface->sizes.empty() || surface->sizes.back() != size || rescaled;
                surface->damage.push_back({ surface->copy.commit(shm, surface->scale, surface->destination.width,
                                                                 surface->destination.height),
                                            renewed });
                surface->sizes.push_back(size);
                surface->lastState = surface->sizes.back() + " scale " + std::to_string(surface->scale);
                if (surface->destination.width >= 0)
                    surface->lastState += " viewport " + std::to_string(surface->destination.width) + "x"
                                          + std::to_string(surface->destination.height);
                if (surface->buffers == 1)
                    surface->secondPicture = rgbOf(shm);
            }
            if (surface->commitTimes.size() < 2)
                surface->commitTimes.push_back(std::chrono::steady_clock::now());
            surface->fixture->releaseBuffer(surface->pendingBuffer);
            surface->pendingBuffer = nullptr;
            ++surface->buffers;
            surface->fixture->bufferCommitted(*surface);
        }
    },
    ignore,
    [](wl_client *, wl_resource *resource, int32_t scale) {
        static_cast<Surface *>(wl_resource_get_user_data(resource))->pendingScale = scale;
    },
    [](wl_client *, wl_resource *resource, int32_t x, int32_t y, int32_t width, int32_t height) {
        static_cast<Surface *>(wl_resource_get_user_data(resource))->copy.damageBuffer({ x, y, width, height });
    },
    ignore,
};

const struct wl_compositor_interface compositorImplementation = {
    [](wl_client *client, wl_resource *resource, uint32_t id) {
        auto *fixture = static_cast<Fixture *>(wl_resource_get_user_data(resource));
        auto *surface = new Surface(fixture, wl_resource_create(client, &wl_surface_interface,
                                                                 wl_resource_get_version(resource), id));
        fixture->surfaces.push_back(surface);
        wl_resource_set_implementation(surface->resource, &surfaceImplementation, surface,
                                       [](wl_resource *r) { static_cast<Surface *>(wl_resource_get_user_data(r))->gone = true; });
    },
    [](wl_client *client, wl_resource *resource, uint32_t id) {
        wl_resource *region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(region, &regionImplementation, nullptr, nullptr);
    },
};

// --- xdg_wm_base, xdg_surface, xdg_toplevel -----------------------------------------------------

const struct xdg_toplevel_interface toplevelImplementation = {
    destroyResource, ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore, ignore,
    [](wl_client *, wl_resource *resource, wl_resource *output) {
        auto *surface = static_cast<Surface *>(wl_resource_get_user_data(resource));
        surface->output = output ? surface->fixture->outputOf(output) : -1;
    },
    ignore, ignore,
};

const struct xdg_surface_interface shellSurfaceImplementation = {
    destroyResource,
    [](wl_client *client, wl_resource *resource, uint32_t id) {
        auto *surface = static_cast<Surface *>(wl_resource_get_user_data(resource));
        surface->toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(surface->toplevel, &toplevelImplementation, surface, nullptr);
    },
    ignore, ignore, ignore,
};

const struct xdg_wm_base_interface wmBaseImplementation = {
    destroyResource,
    ignore,
    [](wl_client *client, wl_resource *resource, uint32_t id, wl_resource *surfaceResource) {
        auto *surface = static_cast<Surface *>(wl_resource_get_user_data(surfaceResource));
        surface->shellSurface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
        wl_resource_set_implementation(surface->shellSurface, &shellSurfaceImplementation, surface, nullptr);
    },
    ignore,
};

// --- wp_viewporter, wp_fractional_scale_manager_v1 -------------------------------------------------

const struct wp_viewport_interface viewportImplementation = {
    [](wl_client *, wl_resource *resource) { wl_resource_destroy(resource); },
    ignore,
    [](wl_client *, wl_resource *resource, int32_t width, int32_t height) {
        static_cast<Surface *>(wl_resource_get_user_data(resource))->pendingDestination = { width, height };
    },
};

const struct wp_viewporter_interface viewporterImplementation = {
    destroyResource,
    [](wl_client *client, wl_resource *resource, uint32_t id, wl_resource *surfaceResource) {
        auto *surface = static_cast<Surface *>(wl_resource_get_user_data(surfaceResource));
        wl_resource *viewport = wl_resource_create(client, &wp_viewport_interface, wl_resource_get_version(resource), id);
        // Without its viewport the surface has no destination from the next commit on.
        wl_resource_set_implementation(viewport, &viewportImplementation, surface, [](wl_resource *r) {
            static_cast<Surface *>(wl_resource_get_user_data(r))->pendingDestination = { -1, -1 };
        });
    },
};

const struct wp_fractional_scale_v1_interface fractionalScaleImplementation = { destroyResource };

const struct wp_fractional_scale_manager_v1_interface fractionalScaleManagerImplementation = {
    destroyResource,
    [](wl_client *client, wl_resource *resource, uint32_t id, wl_resource *surfaceResource) {
        auto *surface = static_cast<Surface *>(wl_resource_get_user_data(surfaceResource));
        surface->fractionalScale = wl_resource_create(client, &wp_fractional_scale_v1_interface,
                                                      wl_resource_get_version(resource), id);
        wl_resource_set_implementation(surface->fractionalScale, &fractionalScaleImplementation, surface, [](wl_resource *r) {
            static_cast<Surface *>(wl_resource_get_user_data(r))->fractionalScale = nullptr;
        });
    },
};

// --- wl_seat, wl_output ---------------------------------------------------------------------------

const struct wl_pointer_interface pointerImplementation = {
    [](wl_client *, wl_resource *resource, uint32_t serial, wl_resource *cursor, int32_t, int32_t) {
        auto *fixture = static_cast<Fixture *>(wl_resource_get_user_data(resource));
        fixture->cursorHidden = !cursor && serial == fixture->enterSerial;
    },
    destroyResource,
};
const struct wl_keyboard_interface keyboardImplementation = { destroyResource };
const struct wl_touch_interface touchImplementation = { destroyResource };

template <typename Interface>
void makeInput(wl_client *client, wl_resource *seat, uint32_t id, const wl_interface *interface,
               const Interface *implementation, std::vector<wl_resource *> &into)
{
    auto *fixture = static_cast<Fixture *>(wl_resource_get_user_data(seat));
    wl_resource *input = wl_resource_create(client, interface, wl_resource_get_version(seat), id);
    wl_resource_set_implementation(input, implementation, fixture, nullptr);
    into.push_back(input);
}

const struct wl_seat_interface seatImplementation = {
    [](wl_client *client, wl_resource *seat, uint32_t id) {
        auto *fixture = static_cast<Fixture *>(wl_resource_get_user_data(seat));
        makeInput(client, seat, id, &wl_pointer_interface, &pointerImplementation, fixture->pointers);
    },
    [](wl_client *client, wl_resource *seat, uint32_t id) {
        auto *fixture = static_cast<Fixture *>(wl_resource_get_user_data(seat));
        makeInput(client, seat, id, &wl_keyboard_interface, &keyboardImplementation, fixture->keyboards);
    },
    [](wl_client *client, wl_resource *seat, uint32_t id) {
        auto *fixture = static_cast<Fixture *>(wl_resource_get_user_data(seat));
        makeInput(client, seat, id, &wl_touch_interface, &touchImplementation, fixture->touches);
    },
    destroyResource,
};

const struct wl_output_interface outputImplementation = { destroyResource };

void bindOutput(wl_client *client, void *data, uint32_t version, uint32_t id)
{
    auto *output = static_cast<Output *>(data);
    wl_resource *resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &outputImplementation, output, nullptr);
    output->resources.push_back(resource);
    const OutputSize size = output->fixture->outputPixels(output->index);
    wl_output_send_geometry(resource, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fixture", "fixture",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, size.width, size.height, 60000);
    if (version >= 2) {
        wl_output_send_scale(resource, output->fixture->outputScale);
        wl_output_send_done(resource);
    }
}

// --- the scenarios --------------------------------------------------------------------------------

void Fixture::addOutput(int index)
{
    auto *output = new Output(this, index);
    output->global = wl_global_create(display, &wl_output_interface, 3, output, bindOutput);
    outputs.push_back(output);
}

OutputSize Fixture::outputPixels(int index) const
{
    return index == 0 && setting.pixels.width > 0 ? setting.pixels : OutputSizes[index];
}

// The output's size in the compositor's coordinates: its pixels at its scale.
OutputSize Fixture::logicalSize(int index) const
{
    const OutputSize pixels = outputPixels(index);
    const int scale120 = setting.fractional120 ? setting.fractional120 : 120 * outputScale;
    return { pixels.width * 120 / scale120, pixels.height * 120 / scale120 };
}

int Fixture::outputOf(wl_resource *outputResource) const
{
    for (const Output *output : outputs) {
        for (wl_resource *resource : output->resources) {
            if (resource == outputResource)
                return output->index;
        }
    }
    return -1;
}

Surface *Fixture::onOutput(int index) const
{
    for (Surface *surface : surfaces) {
        if (!surface->gone && surface->output == index && surface->buffers > 0)
            return surface;
    }
    return nullptr;
}

Surface *Fixture::window() const
{
    return setting.window ? onOutput(-1) : nullptr;
}

void Fixture::keyboardEnter(Surface &surface)
{
    wl_array keys;
    wl_array_init(&keys);
    for (wl_resource *keyboard : keyboards)
        wl_keyboard_send_enter(keyboard, wl_display_next_serial(display), surface.resource, &keys);
    wl_array_release(&keys);
}

void Fixture::keyboardLeave(Surface &surface)
{
    for (wl_resource *keyboard : keyboards)
        wl_keyboard_send_leave(keyboard, wl_display_next_serial(display), surface.resource);
}

void Fixture::enterPointer(Surface &surface, double x, double y)
{
    enterSerial = wl_display_next_serial(display);
    for (wl_resource *pointer : pointers) {
        wl_pointer_send_enter(pointer, enterSerial, surface.resource, wl_fixed_from_double(x), wl_fixed_from_double(y));
        wl_pointer_send_frame(pointer);
    }
}

void Fixture::movePointer(double x, double y)
{
    for (wl_resource *pointer : pointers) {
        wl_pointer_send_motion(pointer, 0, wl_fixed_from_double(x), wl_fixed_from_double(y));
        wl_pointer_send_frame(pointer);
    }
}

void sendFrames(Surface &surface)
{
    for (wl_resource *callback : surface.pendingFrames) {
        wl_callback_send_done(callback, 0);
        wl_resource_destroy(callback);
    }
    surface.pendingFrames.clear();
}

// A buffer is released once committed, as a compositor that copies it does; the one that holds
// buffers keeps each until the saver has given it all of its buffers, then the oldest a while
// longer.
void Fixture::releaseBuffer(wl_resource *buffer)
{
    if (scenario != "damage-held") {
        wl_buffer_send_release(buffer);
        return;
    }
    for (const HeldBuffer *other : held) {
        if (other->buffer == buffer) {
            faults.push_back("the saver committed a buffer the compositor still held");
            return;
        }
    }
    auto *holding = new HeldBuffer{ {}, buffer, bytesOf(wl_shm_buffer_get(buffer)) };
    holding->destroyed.notify = [](wl_listener *listener, void *) {
        HeldBuffer *gone = wl_container_of(listener, gone, destroyed);
        gone->buffer = nullptr;
    };
    wl_resource_add_destroy_listener(buffer, &holding->destroyed);
    held.push_back(holding);
    if (held.size() >= SaverBuffers && !holdTimer) {
        holdTimer = wl_event_loop_add_timer(wl_display_get_event_loop(display), [](void *data) {
            static_cast<Fixture *>(data)->releaseOldest();
            return 0;
        }, this);
    }
    if (held.size() >= SaverBuffers)
        wl_event_source_timer_update(holdTimer, HoldMilliseconds);
}

void Fixture::releaseOldest()
{
    if (held.empty())
        return;
    HeldBuffer *oldest = held.front();
    held.pop_front();
    if (oldest->buffer) {
        if (bytesOf(wl_shm_buffer_get(oldest->buffer)) != oldest->pixels)
            faults.push_back("the saver drew into a buffer the compositor held");
        wl_list_remove(&oldest->destroyed.link);
        wl_buffer_send_release(oldest->buffer);
    }
    delete oldest;
}

// A configure to size: a window's new size, as a user's resizing sends it, or a full-screen
// surface's.
void Fixture::configure(Surface &surface, OutputSize size)
{
    wl_array states;
    wl_array_init(&states);
    if (surface.output >= 0)
        *static_cast<uint32_t *>(wl_array_add(&states, sizeof(uint32_t))) = XDG_TOPLEVEL_STATE_FULLSCREEN;
    xdg_toplevel_send_configure(surface.toplevel, size.width, size.height, &states);
    wl_array_release(&states);
    xdg_surface_send_configure(surface.shellSurface, wl_display_next_serial(display));
}

// The first output's scale changes, its pixels kept; a full-screen surface on it is configured
// to the output's new size in the compositor's coordinates at once, as sway does.
void Fixture::rescale(int scale)
{
    outputScale = scale;
    for (wl_resource *output : outputs[0]->resources) {
        wl_output_send_scale(output, outputScale);
        wl_output_send_done(output);
    }
    if (Surface *full = onOutput(0))
        configure(*full, logicalSize(0));
}

// As sway does, a full-screen surface's first buffer is followed by a configure with its
// output's size, and the first output's by the keyboard focus, unless the scenario plays the
// focus itself or gives none; a window is told the output it is on, and the fractional scale
// preferred for it.
void Fixture::firstBuffer(Surface &surface)
{
    if (surface.output >= 0) {
        if (surface.output == 0 && scenario.rfind("focus", 0) != 0 && scenario != "unfocused" && scenario != "locked")
            keyboardEnter(surface);
        configure(surface, logicalSize(surface.output));
        return;
    }
    for (wl_resource *output : outputs[0]->resources)
        wl_surface_send_enter(surface.resource, output);
    if (surface.fractionalScale && setting.fractional120)
        wp_fractional_scale_v1_send_preferred_scale(surface.fractionalScale, setting.fractional120);
}

void Fixture::bufferCommitted(Surface &surface)
{
    if (surface.buffers == 1)
        firstBuffer(surface);
    // Frames are asked for at once, except of the surface the scenario hides, and in the picture
    // scenario the second, which is asked for PictureHoldPeriods late: the clock's frames meanwhile
    // go undrawn, and the next picture must still be the world of its frame.
    if (picture() && surface.buffers == 1) {
        lateFrames = wl_event_loop_add_timer(wl_display_get_event_loop(display), [](void *data) {
            Surface &late = *static_cast<Surface *>(data);
            late.lateFrameSent = std::chrono::steady_clock::now();
            sendFrames(late);
            return 0;
        }, &surface);
        wl_event_source_timer_update(lateFrames, static_cast<int>(1000 * PictureHoldPeriods * PicturePeriodSeconds));
    } else if (!(scenario == "hidden" && surface.output == 1)) {
        sendFrames(surface);
    }
    step(surface);
}

// One scenario's moves, each once the saver has drawn enough to show the last one took.
void Fixture::step(Surface &surface)
{
    Surface *first = setting.window ? window() : onOutput(0);
    if (!first || &surface != first)
        return;
    auto waited = [&] { return first->buffers >= commitsAtPhase + CommitsToWait; };
    auto next = [&] {
        ++phase;
        commitsAtPhase = first->buffers;
    };
    const uint32_t serial = wl_display_next_serial(display);
    if (scenario == "pointer") {
        // 4 pixels of travel (Manhattan) are tolerated, 5 are not.
        if (phase == 0) {
            enterPointer(*first, 100, 100);
            movePointer(102, 102);
            next();
        } else if (phase == 1 && waited()) {
            movePointer(103, 102);
            next();
        }
    } else if (scenario == "pointer-other-output") {
        Surface *second = onOutput(1);
        // The same place in each surface's own coordinates: only the surface tells that the
        // pointer crossed an edge between outputs.
        if (phase == 0 && second) {
            enterPointer(*first, 100, 100);
            next();
        } else if (phase == 1 && waited()) {
            for (wl_resource *pointer : pointers)
                wl_pointer_send_leave(pointer, serial, first->resource);
            enterPointer(*second, 100, 100);
            next();
        }
    } else if (scenario == "button" || scenario == "wheel") {
        if (phase == 0) {
            enterPointer(*first, 10, 10);
            for (wl_resource *pointer : pointers) {
                if (scenario == "button")
                    wl_pointer_send_button(pointer, serial, 0, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
                else
                    wl_pointer_send_axis(pointer, 0, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10));
                wl_pointer_send_frame(pointer);
            }
            next();
        }
    } else if (scenario == "touch") {
        if (phase == 0) {
            for (wl_resource *touch : touches) {
                wl_touch_send_down(touch, serial, 0, first->resource, 0, wl_fixed_from_int(5), wl_fixed_from_int(5));
                wl_touch_send_frame(touch);
            }
            next();
        }
    } else if (scenario == "close" || picture()) {
        if (phase == 0 && (scenario == "close" || first->buffers == 2)) {
            xdg_toplevel_send_close(first->toplevel);
            next();
        }
    } else if (scenario == "gone") {
        if (phase == 0) {
            next();
            // Not from within the client's own request.
            wl_event_loop_add_idle(wl_display_get_event_loop(display), [](void *client) {
                wl_client_destroy(static_cast<wl_client *>(client));
            }, wl_resource_get_client(first->resource));
        }
    } else if (scenario == "output-removed") {
        if (phase == 0 && onOutput(1)) {
            wl_global_remove(outputs[1]->global);
            next();
        } else if (phase == 1 && waited()) {
            for (const Surface *other : surfaces)
                removedOutputKeptItsSurface = removedOutputKeptItsSurface || (other->output == 1 && !other->gone);
            pressKey(*first);
            next();
        }
    } else if (scenario == "output-added") {
        if (phase == 0) {
            addOutput(1);
            next();
        } else if (phase == 1 && onOutput(1) && waited()) {
            pressKey(*first);
            next();
        }
    } else if (scenario == "hidden" || scenario == "window-fractional") {
        if (phase == 0 && waited()) {
            pressKey(*first);
            next();
        }
    } else if (scenario == "window-scale-change") {
        if (phase == 0 && waited()) {
            outputScale = 2;
            for (wl_resource *output : outputs[0]->resources) {
                wl_output_send_scale(output, outputScale);
                wl_output_send_done(output);
            }
            next();
        } else if (phase == 1 && waited()) {
            pressKey(*first);
            next();
        }
    } else if (scenario == "focus-other-client") {
        if (phase == 0) {
            keyboardEnter(*first);
            next();
        } else if (phase == 1 && waited()) {
            keyboardLeave(*first);
            next();
        }
    } else if (scenario == "focus-own-surfaces" || scenario == "focus-output-removed") {
        Surface *second = onOutput(1);
        const bool removed = scenario == "focus-output-removed";
        if (phase == 0 && second) {
            keyboardEnter(removed ? *second : *first);
            next();
        } else if (phase == 1 && waited()) {
            // Focus between the saver's own surfaces moves in one go, as a compositor sends it.
            if (removed) {
                keyboardLeave(*second);
                wl_global_remove(outputs[1]->global);
            } else {
                keyboardLeave(*first);
                keyboardEnter(*second);
            }
            next();
        } else if (phase == 2 && waited()) {
            for (const Surface *other : surfaces)
                removedOutputKeptItsSurface = removedOutputKeptItsSurface || (other->output == 1 && !other->gone && removed);
            pressKey(*first);
            next();
        }
    } else if (scenario == "damage" || scenario == "damage-steady" || scenario == "damage-held"
               || scenario == "damage-compositor-3") {
        if (phase == 0 && first->buffers > setting.frames) {
            pressKey(*first);
            next();
        }
    } else if (scenario == "damage-resize" || scenario == "damage-scale") {
        if (phase < 3 && first->buffers >= commitsAtPhase + DamageStepFrames) {
            if (phase == 2) {
                pressKey(*first);
            } else if (scenario == "damage-resize") {
                windowSize = phase == 0 ? OutputSize{ 1600, 900 } : OutputSize{ 1280, 720 };
                configure(*first, windowSize);
            } else {
                rescale(phase == 0 ? 2 : 1);
            }
            next();
        }
    } else if (scenario == "huge-window") {
        // Over 2 GiB of XRGB8888.
        if (phase == 0) {
            configure(*first, { 23200, 23200 });
            next();
        }
    } else if (scenario == "unfocused") {
        if (phase == 0 && waited()) {
            enterPointer(*first, 10, 10);
            for (wl_resource *pointer : pointers) {
                wl_pointer_send_button(pointer, serial, 0, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
                wl_pointer_send_frame(pointer);
            }
            next();
        }
    }
}

void Fixture::pressKey(Surface &surface)
{
    wl_array keys;
    wl_array_init(&keys);
    for (wl_resource *keyboard : keyboards) {
        wl_keyboard_send_enter(keyboard, wl_display_next_serial(display), surface.resource, &keys);
        wl_keyboard_send_key(keyboard, wl_display_next_serial(display), 0, KEY_A, WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    wl_array_release(&keys);
}

void Fixture::checkVerdict(int status, const std::string &stderrText)
{
    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;
    auto expectExit = [&](int wanted) {
        if (code != wanted)
            faults.push_back("the saver ended with " + (exited ? "exit status " + std::to_string(code) : std::string("a signal"))
                             + ", expected " + std::to_string(wanted));
    };
    auto expectLine = [&](const char *part) {
        const bool oneLine = !stderrText.empty() && stderrText.find('\n') == stderrText.size() - 1;
        if (!oneLine || stderrText.find(part) == std::string::npos)
            faults.push_back(std::string("stderr is not one line with '") + part + "': " + stderrText);
    };
    if (scenario == "no-xdg-shell") {
        expectExit(1);
        expectLine("xdg_wm_base");
        return;
    }
    if (scenario == "gone") {
        expectExit(1);
        expectLine("Wayland");
        return;
    }
    if (scenario == "huge-window" || scenario == "no-shared-memory") {
        expectExit(1);
        expectLine(scenario == "huge-window" ? "larger than the 2 GiB" : "no shared memory");
        return;
    }
    if (scenario == "locked") {
        // Not before the wait the saver gives the compositor to focus it, counted from after
        // the first configure.
        const Surface *first = surfaces.empty() ? nullptr : surfaces.front();
        const std::chrono::duration<double> lasted = std::chrono::steady_clock::now() - (first ? first->firstConfigureSent : std::chrono::steady_clock::now());
        if (!first || lasted.count() < 2.0)
            faults.push_back("the saver ended " + std::to_string(lasted.count()) + " s after its first configure, before 2 s");
    }
    expectExit(scenario == "locked" ? 3 : 0);
    if (!stderrText.empty())
        faults.push_back("stderr: " + stderrText);
    for (const Surface *surface : surfaces) {
        checkScale(*surface);
        checkDamage(*surface);
    }
    // Each full-screen surface's pictures have its output's pixel size, from the first one on.
    for (const Surface *surface : surfaces) {
        if (surface->output < 0)
            continue;
        const OutputSize size = outputPixels(surface->output);
        const std::string wanted = std::to_string(size.width) + "x" + std::to_string(size.height);
        for (const std::string &got : surface->sizes) {
            if (got != wanted) {
                faults.push_back("a " + got + " picture on output " + std::to_string(surface->output) + " of " + wanted);
                break;
            }
        }
    }
    if (phase != steps)
        faults.push_back("the saver ended after step " + std::to_string(phase) + " of the scenario's "
                         + std::to_string(steps));
    if (scenario.rfind("pointer", 0) == 0 && !cursorHidden)
        faults.push_back("the saver did not hide the pointer on enter");
    if (removedOutputKeptItsSurface)
        faults.push_back("the surface on the removed output stayed");
    if (scenario == "hidden") {
        for (const Surface *surface : surfaces) {
            if (surface->output == 1 && surface->buffers != 1)
                faults.push_back("the surface the compositor did not show drew " + std::to_string(surface->buffers)
                                 + " frames, not 1");
        }
    }
}

// The last buffer is shown pixel for pixel: at the output's integer scale, or at a fractional one
// through a viewport of the surface's size. A window starts at its output's first scale.
void Fixture::checkScale(const Surface &surface)
{
    if (surface.buffers == 0)
        return;
    auto text = [](OutputSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); };
    const int scale120 = setting.fractional120 ? setting.fractional120 : 120 * outputScale;
    OutputSize buffer = surface.output >= 0 ? outputPixels(surface.output)
                                            : OutputSize{ (windowSize.width * scale120 + 60) / 120,
                                                          (windowSize.height * scale120 + 60) / 120 };
    std::string wanted = text(buffer) + " scale " + std::to_string(setting.fractional120 ? 1 : outputScale);
    if (setting.fractional120)
        wanted += " viewport " + text(surface.output >= 0 ? logicalSize(surface.output) : windowSize);
    if (surface.lastState != wanted)
        faults.push_back("the last buffer on " + (surface.output >= 0 ? "output " + std::to_string(surface.output) : "the window")
                         + " is " + surface.lastState + ", not " + wanted);
    if (surface.output < 0 && scenario == "window-scale-change" && surface.sizes.front() != text(WindowSize))
        faults.push_back("the window's first buffer is " + surface.sizes.front() + ", not " + text(WindowSize) + " at scale 1");
}

// After every commit the copy built from damage is the whole buffer, and one that brings a buffer
// of a new size, scale or viewport damages all of it; damage is in buffer pixels wherever the
// surface has damage_buffer. In the damage scenarios a frame damages a small share of a large
// picture, and the median of what the frames damaged there is printed.
void Fixture::checkDamage(const Surface &surface)
{
    const std::string where = surface.output >= 0 ? "output " + std::to_string(surface.output) : "the window";
    long mismatched = 0;
    std::string firstMismatch;
    bool surfaceDamage = false;
    std::vector<long> pixels, rectangles;
    std::vector<double> shares;
    for (size_t i = 0; i < surface.damage.size(); ++i) {
        const SurfaceCopy::Commit &commit = surface.damage[i].commit;
        const std::string which = "commit " + std::to_string(i + 1) + " of " + std::to_string(surface.damage.size());
        if (commit.differing > 0 && mismatched++ == 0)
            firstMismatch = which + ", in " + std::to_string(commit.differing) + " pixels";
        if (surface.damage[i].renewed && !commit.whole())
            faults.push_back(where + ": " + which + " brought a buffer of a new size, scale or viewport and damaged "
                             + std::to_string(commit.pixels) + " of its " + std::to_string(commit.bufferPixels) + " pixels");
        surfaceDamage = surfaceDamage || commit.surfaceDamage;
        if (!surface.damage[i].renewed && commit.bufferPixels >= MeasuredPixels) {
            pixels.push_back(commit.pixels);
            rectangles.push_back(commit.rectangles);
            shares.push_back(static_cast<double>(commit.pixels) / commit.bufferPixels);
        }
    }
    if (mismatched > 0)
        faults.push_back(where + ": after " + std::to_string(mismatched) + " commits the copy built from their damage was not "
                         + "the buffer (a trail or a missing piece), first after " + firstMismatch);
    if (surfaceDamage && setting.compositorVersion >= 4)
        faults.push_back(where + ": damage in the surface's coordinates, where damage_buffer was offered");
    // The world began anew if the first picture at a new scale of the same pixels is black, as
    // the world's first frame is.
    if (scenario == "damage-scale") {
        int rescaled = 0;
        for (size_t i = 1; i < surface.damage.size(); ++i) {
            if (!surface.damage[i].renewed)
                continue;
            ++rescaled;
            if (surface.damage[i].commit.lit == 0)
                faults.push_back(where + ": the first picture at a new scale, commit " + std::to_string(i + 1)
                                 + ", is black: a new world, on the same pixels");
        }
        if (rescaled != 2)
            faults.push_back(where + ": " + std::to_string(rescaled) + " commits at a new scale, not 2");
    }
    if (!damageScenario() || surface.buffers == 0)
        return;
    if (shares.size() < static_cast<size_t>(DamageStepFrames)) {
        faults.push_back(where + ": only " + std::to_string(shares.size()) + " frames to measure damage on");
        return;
    }
    // Of the last DamageFrames frames.
    auto median = [](auto values) {
        values.erase(values.begin(), values.end() - std::min(values.size(), static_cast<size_t>(DamageFrames)));
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    const double share = median(shares);
    std::printf("%s: damage per frame on %s, median of the last %zu of %zu frames: %ld rectangles, %ld pixels, "
                "%.1f %% of the picture (the last %s)\n", scenario.c_str(), where.c_str(),
                std::min(shares.size(), static_cast<size_t>(DamageFrames)), surface.damage.size(), median(rectangles),
                median(pixels), 100 * share, surface.sizes.back().c_str());
    if (share > MostDamagedShare)
        faults.push_back(where + ": a frame damaged " + std::to_string(100 * share) + " % of the picture (median), over "
                         + std::to_string(100 * MostDamagedShare) + " %");
}

// A frame is drawn after two steps of the world for each tick of the frame clock so far, exactly
// as the offscreen snapshot of those steps is. (The first frame is black: the world fades in.)
// Which tick it was is known only roughly, since a loaded machine draws late: no earlier than the
// callback, no later than the commit, and one after that, as the clock starts before the first
// commit arrives; none of them can come before the callback.
void Fixture::checkPicture(char *orrery, const std::string &runtime)
{
    const Surface *first = surfaces.empty() ? nullptr : surfaces.front();
    if (!first || first->commitTimes.size() < 2) {
        faults.push_back("fewer than two pictures");
        return;
    }
    const std::chrono::duration<double> asked = first->lateFrameSent - first->commitTimes[0];
    const std::chrono::duration<double> gap = first->commitTimes[1] - first->commitTimes[0];
    // The clock's frames by then: the picture is drawn on a tick, or on a callback between two.
    const auto frameAt = [](std::chrono::duration<double> time) {
        return static_cast<long>(std::floor(time.count() / PicturePeriodSeconds)) + 1;
    };
    const OutputSize size = outputPixels(0);
    const std::string snapshot = runtime + "/snapshot.png";
    const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
    std::string seen;
    for (long frame = std::max(frameAt(asked), static_cast<long>(PictureHoldPeriods) + 1); frame <= frameAt(gap) + 1;
         ++frame) {
        const std::string steps = std::to_string(2 * frame);
        pid_t maker = fork();
        if (maker == 0) {
            execl(orrery, orrery, "--snapshot", snapshot.c_str(), "--steps", steps.c_str(), "--size", sizeText.c_str(),
                  nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(maker, &status, 0);
        PngFile reference(snapshot);
        unlink(snapshot.c_str());
        if (!reference.ok || first->secondPicture.size() != reference.rgb.size()) {
            faults.push_back("no snapshot, or no " + sizeText + " XRGB8888 picture to compare it with");
            return;
        }
        long differing = 0, white = 0;
        for (size_t i = 0; i < reference.rgb.size(); i += 3) {
            differing += std::memcmp(&reference.rgb[i], &first->secondPicture[i], 3) != 0;
            white += first->secondPicture[i] == 255 && first->secondPicture[i + 1] == 255 && first->secondPicture[i + 2] == 255;
        }
        if (differing == 0 && white > 0)
            return;
        seen += (seen.empty() ? "" : ", ") + std::string("frame ") + std::to_string(frame) + " (" + steps + " steps) in "
                + std::to_string(differing) + " pixels";
    }
    faults.push_back("the picture asked for late, after " + std::to_string(asked.count()) + " s, and committed after "
                     + std::to_string(gap.count()) + " s, differs from the snapshot of "
                     + seen + "; " + std::to_string(static_cast<long>(PictureHoldPeriods) + 1)
                     + " is the first frame after the callback");
}

int Fixture::run(const std::string &folder, char **command)
{
    std::string runtimeTemplate = folder + "/wayland-fixture-XXXXXX";
    const char *runtime = mkdtemp(&runtimeTemplate[0]);
    if (!runtime) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    display = wl_display_create();
    const char *socket = wl_display_add_socket_auto(display);
    if (!socket) {
        std::fprintf(stderr, "cannot make a Wayland socket in %s\n", runtime);
        return 1;
    }
    wl_global_create(display, &wl_compositor_interface, setting.compositorVersion, this, [](wl_client *client, void *data, uint32_t version, uint32_t id) {
        wl_resource *resource = wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
        wl_resource_set_implementation(resource, &compositorImplementation, data, nullptr);
    });
    if (scenario != "no-xdg-shell") {
        wl_display_init_shm(display);
        wl_global_create(display, &xdg_wm_base_interface, 1, this, [](wl_client *client, void *data, uint32_t version, uint32_t id) {
            wl_resource *resource = wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
            wl_resource_set_implementation(resource, &wmBaseImplementation, data, nullptr);
        });
        wl_global_create(display, &wl_seat_interface, 5, this, [](wl_client *client, void *data, uint32_t version, uint32_t id) {
            wl_resource *resource = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
            wl_resource_set_implementation(resource, &seatImplementation, data, nullptr);
            wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD
                                                    | WL_SEAT_CAPABILITY_TOUCH);
        });
        if (setting.fractional120) {
            wl_global_create(display, &wp_viewporter_interface, 1, this, [](wl_client *client, void *data, uint32_t version, uint32_t id) {
                wl_resource *resource = wl_resource_create(client, &wp_viewporter_interface, static_cast<int>(version), id);
                wl_resource_set_implementation(resource, &viewporterImplementation, data, nullptr);
            });
            wl_global_create(display, &wp_fractional_scale_manager_v1_interface, 1, this,
                             [](wl_client *client, void *data, uint32_t version, uint32_t id) {
                wl_resource *resource = wl_resource_create(client, &wp_fractional_scale_manager_v1_interface,
                                                           static_cast<int>(version), id);
                wl_resource_set_implementation(resource, &fractionalScaleManagerImplementation, data, nullptr);
            });
        }
        for (int i = 0; i < startOutputs; ++i)
            addOutput(i);
    }
    std::vector<char *> saver;
    for (char **word = command; *word; ++word)
        saver.push_back(*word);
    const std::string geometry = std::to_string(WindowSize.width) + "x" + std::to_string(WindowSize.height);
    for (const char *word : setting.window ? std::vector<const char *>{ "--window", "--geometry", geometry.c_str() }
                                           : std::vector<const char *>{ "--fullscreen" })
        saver.push_back(const_cast<char *>(word));
    saver.push_back(nullptr);

    const std::string errors = std::string(runtime) + "/stderr";
    wl_event_loop *loop = wl_display_get_event_loop(display);
    wl_event_source *childExit = wl_event_loop_add_signal(loop, SIGCHLD, [](int, void *data) {
        auto *self = static_cast<Fixture *>(data);
        if (waitpid(self->child, &self->childStatus, WNOHANG) == self->child)
            self->childDone = true;
        return 0;
    }, this);
    child = fork();
    if (child == 0) {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGCHLD);
        sigprocmask(SIG_UNBLOCK, &blocked, nullptr);  // the event loop blocked it for its signalfd
        setenv("WAYLAND_DISPLAY", socket, 1);
        if (!freopen(errors.c_str(), "w", stderr))
            _exit(127);
        if (scenario == "no-shared-memory") {
            // A file may not grow past 64 KiB: memory shared through a file neither. Ignored, the
            // signal leaves ftruncate's error to the saver, as its other failures are.
            const rlimit small = { 65536, 65536 };
            signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &small);
        }
        execv(saver[0], saver.data());
        _exit(127);
    }
    // A saver that does not end gets a generous minute, then the scenario has failed.
    bool timedOut = false;
    struct Deadline { Fixture *self; bool *timedOut; } deadline = { this, &timedOut };
    wl_event_source *timer = wl_event_loop_add_timer(loop, [](void *data) {
        auto *d = static_cast<Deadline *>(data);
        *d->timedOut = true;
        kill(d->self->child, SIGKILL);
        return 0;
    }, &deadline);
    wl_event_source_timer_update(timer, 60000);
    while (!childDone) {
        wl_display_flush_clients(display);
        wl_event_loop_dispatch(loop, -1);
    }
    wl_event_source_remove(timer);
    wl_event_source_remove(childExit);
    if (lateFrames)
        wl_event_source_remove(lateFrames);  // the event loop frees no source left in it
    if (holdTimer)
        wl_event_source_remove(holdTimer);

    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    if (timedOut)
        faults.push_back("the saver did not end within a minute (scenario step " + std::to_string(phase) + ")");
    else
        checkVerdict(childStatus, text.str());
    unlink(errors.c_str());
    if (picture())
        checkPicture(command[0], runtime);
    wl_display_destroy_clients(display);
    wl_display_destroy(display);
    rmdir(runtime);
    for (HeldBuffer *holding : held)
        delete holding;
    for (Surface *surface : surfaces)
        delete surface;
    for (Output *output : outputs)
        delete output;

    for (const std::string &fault : faults)
        std::printf("FAIL: %s: %s\n", scenario.c_str(), fault.c_str());
    if (faults.empty())
        std::printf("%s: passed\n", scenario.c_str());
    return faults.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER SCENARIO ORRERY [ARGS...]\n", argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    for (const Scenario &scenario : Scenarios) {
        if (scenario.name == std::string(argv[2])) {
            Fixture fixture(scenario);
            return fixture.run(argv[1], argv + 3);
        }
    }
    std::fprintf(stderr, "%s: no scenario '%s'\n", argv[0], argv[2]);
    return 2;
}
