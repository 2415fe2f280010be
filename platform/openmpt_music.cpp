#include "platform/openmpt_music.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

#include "platform/s3m_extent.h"

namespace platform {

namespace {

// libopenmpt reports what it finds to a log stream that must outlive the module; the kit gives
// its own messages instead, so the log goes nowhere.
// `withSamples` false leaves the sample data out: such a module plays its patterns with the same
// timing (speed, tempo, breaks, jumps and loops come from the patterns alone) but mixes nothing.
std::unique_ptr<openmpt::module> openModule(const std::vector<std::uint8_t>& bytes, std::ostream& log,
                                            bool withSamples = true) {
    std::map<std::string, std::string> ctls;
    if (!withSamples) ctls["load.skip_samples"] = "1";
    auto mod = std::make_unique<openmpt::module>(bytes.data(), bytes.size(), log, ctls);
    // No dither: the same module gives the same samples on every run.
    try {
        mod->ctl_set_integer("dither", 0);
    } catch (const openmpt::exception&) {}
    return mod;
}

std::string name(const std::filesystem::path& file) { return file.string(); }

}  // namespace

std::vector<std::uint8_t> loadCheckedModule(const std::filesystem::path& file, std::uint16_t finalPosition,
                                            std::string* warning) {
    // A directory opens but reads nothing, and a pipe or a device may never end: only a plain
    // file of a module's size is read at all.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::directory)
        throw MusicError(name(file) + ": is a directory, not a module");
    if (std::filesystem::exists(status) && status.type() != std::filesystem::file_type::regular)
        throw MusicError(name(file) + ": not a regular file, so not a module");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw MusicError(name(file) + ": cannot open the module: " + std::strerror(errno));
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kLargestModule)
        throw MusicError(name(file) + ": " + std::to_string(size) + " bytes, too large for a module (at most " +
                         std::to_string(kLargestModule) + ")");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw MusicError(name(file) + ": cannot read the module: " + std::strerror(errno));
    std::string said = checkModule(bytes, name(file), finalPosition);
    if (warning) *warning = std::move(said);
    return bytes;
}

std::string checkModule(const std::vector<std::uint8_t>& bytes, const std::string& name, std::uint16_t finalPosition) {
    if (bytes.empty()) throw MusicError(name + ": empty file, not a module");
    std::ostream quiet(nullptr);
    std::unique_ptr<openmpt::module> mod;
    try {
        mod = openModule(bytes, quiet, false);  // only the order positions are watched
    } catch (const std::exception& e) {
        throw MusicError(name + ": not a module that can be played (" + e.what() + ")");
    }
    const std::string type = mod->get_metadata("type");
    if (type != "s3m")
        throw MusicError(name + ": a " + (type.empty() ? std::string("unknown") : type) +
                         " module, not a Scream Tracker 3 module");

    // The player plays what lies past the end of a file cut short as silence, without a word.
    std::string warning;
    if (const S3mExtent extent = s3mExtent(bytes); extent.cutShort()) {
        const std::string cut = name + ": cut short (" + std::to_string(extent.size) + " bytes, its contents need " +
                                (extent.atLeast ? "at least " : "") + std::to_string(extent.needed) + "): ";
        if (extent.mute())
            throw MusicError(cut + "none of its " + std::to_string(extent.instruments) +
                             " instruments has any sample data left, so nothing would sound");
        warning = cut + describeLoss(extent);
    }

    const std::int32_t orders = mod->get_num_orders();
    if (orders <= finalPosition)
        throw MusicError(name + ": its order list has " + std::to_string(orders) +
                         " positions; the show plays to position " + std::to_string(finalPosition));

    // Play the song once through, quickly and without sound, watching the order position. Small
    // pieces so that a position visited for a single row is still seen. libopenmpt ends the song
    // where it would loop, and kLongestSong bounds the rest (slow tempos, long pattern delays).
    mod->set_repeat_count(0);
    mod->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 1);
    constexpr std::size_t kCheckPiece = 32;
    std::int16_t scratch[kCheckPiece];
    std::int32_t furthest = 0;
    for (std::uint64_t played = 0;;) {
        const std::int32_t order = mod->get_current_order();
        furthest = std::max(furthest, order);
        if (order >= finalPosition) return warning;
        if (played >= kLongestSong)
            throw MusicError(name + ": playback takes more than " + std::to_string(kLongestSong / kCheckRate / 60) +
                             " minutes to reach order position " + std::to_string(finalPosition) +
                             " (it is at position " + std::to_string(order) + " by then)");
        const std::size_t got = mod->read(kCheckRate, kCheckPiece, scratch);
        if (got == 0) break;
        played += got;
    }
    throw MusicError(name + ": playback never reaches order position " + std::to_string(finalPosition) +
                     " (it gets no further than position " + std::to_string(furthest) +
                     ": an end marker or a jump stops it first)");
}

std::optional<std::uint64_t> rowStartFrame(const std::vector<std::uint8_t>& module, int order, int row,
                                           std::int32_t sampleRate, std::string* why) {
    const auto refuse = [&](std::string reason) -> std::optional<std::uint64_t> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::ostream quiet(nullptr);
    std::unique_ptr<openmpt::module> mod;
    try {
        mod = openModule(module, quiet, false);
    } catch (const std::exception& e) {
        return refuse(std::string("not a module that can be played (") + e.what() + ")");
    }
    const std::int32_t orders = mod->get_num_orders();
    if (order < 0 || order >= orders) return refuse("the order list has positions 0 to " + std::to_string(orders - 1));
    const std::int32_t pattern = mod->get_order_pattern(order);
    if (pattern < 0 || pattern >= mod->get_num_patterns())
        return refuse("order " + std::to_string(order) + " plays no pattern");
    const std::int32_t rows = mod->get_pattern_num_rows(pattern);
    if (row < 0 || row >= rows)
        return refuse("order " + std::to_string(order) + " has rows 0 to " + std::to_string(rows - 1));
    // The seek plays the song through without mixing, so the time it reports is the sum of the
    // ticks before the row, each as many frames as playback renders for it.
    std::int16_t one[2];
    mod->read_interleaved_stereo(sampleRate, 1, one);  // the mixer at this rate
    const double seconds = mod->set_position_order_row(order, row);
    if (mod->get_current_order() != order || mod->get_current_row() != row || seconds < 0)
        return refuse("playback never gets to order " + std::to_string(order) + ", row " + std::to_string(row));
    return static_cast<std::uint64_t>(std::llround(mod->get_position_seconds() * sampleRate));
}

// ---------------------------------------------------------------------------------------------

ModuleRenderer::ModuleRenderer(const std::vector<std::uint8_t>& module, std::int32_t sampleRate)
    : sampleRate_(sampleRate),
      quiet_(nullptr),
      mod_(openModule(module, quiet_)),
      filterLength_(mod_->get_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH)) {
    mod_->set_repeat_count(-1);  // the kit keeps playing until it is stopped
}

ModuleRenderer::~ModuleRenderer() = default;

void ModuleRenderer::restart() {
    mod_->set_position_order_row(0, 0);
    frames_ = 0;
}

bool ModuleRenderer::seek(std::uint16_t order, std::uint16_t row, std::uint64_t frames) {
    mod_->ctl_set_boolean("seek.sync_samples", true);
    mod_->set_position_order_row(order, row);
    const auto start = static_cast<std::uint64_t>(std::llround(mod_->get_position_seconds() * sampleRate_));
    if (frames == MusicPlace::kRowStart) frames = start;
    // A row lasts at most 255 ticks of at most 2.5 s / 32: far less than a minute.
    if (mod_->get_current_order() != order || mod_->get_current_row() != row || start > frames ||
        frames - start > std::uint64_t{60} * static_cast<std::uint64_t>(sampleRate_)) {
        restart();
        return false;
    }
    frames_ = start;
    advance(frames - start, nullptr);
    return true;
}

void ModuleRenderer::render(std::int16_t* out, std::size_t frames) {
    while (frames > 0) {
        const std::size_t got = mod_->read_interleaved_stereo(sampleRate_, frames, out);
        if (got == 0) {  // the song has ended: silence
            std::fill(out, out + 2 * frames, std::int16_t{0});
            return;
        }
        out += 2 * got;
        frames -= got;
        frames_ += got;
    }
}

void ModuleRenderer::advance(std::uint64_t frames, const AudioSink& sink) {
    constexpr std::size_t kPiece = 1024;
    scratch_.resize(2 * kPiece);
    while (frames > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, kPiece));
        render(scratch_.data(), n);
        if (sink) sink(scratch_.data(), n);
        frames -= n;
    }
}

void ModuleRenderer::rough(bool on) {
    if (on == rough_) return;
    rough_ = on;
    mod_->set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, on ? 1 : filterLength_);
}

void ModuleRenderer::fill(mpInformation& info) const {
    info.numChannels = static_cast<std::uint16_t>(mod_->get_num_channels());
    info.speed = static_cast<std::uint16_t>(mod_->get_current_speed());
    info.BPM = static_cast<std::uint16_t>(mod_->get_current_tempo());
    info.pos = static_cast<std::uint16_t>(mod_->get_current_order());
    info.pattern = static_cast<std::uint16_t>(mod_->get_current_pattern());
    info.row = static_cast<std::uint16_t>(mod_->get_current_row());
}

// ---------------------------------------------------------------------------------------------

DeterministicMusic::DeterministicMusic(const std::vector<std::uint8_t>& module, int fps, std::int32_t sampleRate)
    : renderer_(module, sampleRate), fps_(fps) {
    if (fps <= 0) throw MusicError("deterministic music needs a frame rate above 0");
}

std::uint64_t DeterministicMusic::framesBefore(std::uint64_t k, int fps, std::int32_t sampleRate) {
    return k * static_cast<std::uint64_t>(sampleRate) / static_cast<std::uint64_t>(fps);
}

void DeterministicMusic::fastForward(int fps) {
    muted_ = fps > 0;
    renderer_.rough(muted_);
}

MusicPlace DeterministicMusic::place() const {
    mpInformation info;
    renderer_.fill(info);
    return {info.pos, info.row, renderer_.frames(), k_, true};
}

bool DeterministicMusic::playFrom(const MusicPlace& place) {
    if (!place.exact || place.frames != framesBefore(place.refreshes, fps_, renderer_.sampleRate())) return false;
    if (!renderer_.seek(place.order, place.row, place.frames)) return false;
    k_ = place.refreshes;
    return true;
}

void DeterministicMusic::play() {
    renderer_.restart();
    k_ = 0;
}

void DeterministicMusic::position(mpInformation& info) {
    const std::int32_t rate = renderer_.sampleRate();
    renderer_.advance(framesBefore(k_ + 1, fps_, rate) - framesBefore(k_, fps_, rate),
                      muted_ ? AudioSink{} : audioSink);
    ++k_;
    renderer_.fill(info);
}

std::uint64_t Stepper::next(int fps, std::int32_t sampleRate) {
    const std::uint64_t frames = DeterministicMusic::framesBefore(k_ + 1, fps, sampleRate) -
                                 DeterministicMusic::framesBefore(k_, fps, sampleRate);
    ++k_;
    return frames;
}

// ---------------------------------------------------------------------------------------------

Clock steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

WallClockMusic::WallClockMusic(const std::vector<std::uint8_t>& module, std::int32_t sampleRate, Clock clock)
    : renderer_(module, sampleRate), clock_(std::move(clock)) {}

void WallClockMusic::play() {
    renderer_.restart();
    stepper_.reset();
    onGrid_ = fastForward_ != 0;
    followFromNow();
}

MusicPlace WallClockMusic::place() const {
    mpInformation info;
    renderer_.fill(info);
    return {info.pos, info.row, renderer_.frames(), stepper_.steps(), fastForward_ != 0 && onGrid_};
}

bool WallClockMusic::playFrom(const MusicPlace& place) {
    if (!renderer_.seek(place.order, place.row, place.frames)) return false;
    stepper_.reset(place.refreshes);
    onGrid_ = place.exact && fastForward_ != 0;
    followFromNow();
    return true;
}

void WallClockMusic::followFromNow() {
    start_ = clock_();
    rendered_ = 0;
}

void WallClockMusic::fastForward(int fps) {
    renderer_.rough(fps > 0);
    if (fps > 0) {
        if (fastForward_ == 0) {
            stepper_.reset();
            onGrid_ = false;
        }
        fastForward_ = fps;
    } else if (fastForward_ != 0) {
        fastForward_ = 0;
        onGrid_ = false;
        followFromNow();
    }
}

void WallClockMusic::pause(bool on) {
    if (!on && fastForward_ == 0) followFromNow();
}

void WallClockMusic::position(mpInformation& info) {
    if (fastForward_ != 0) {
        renderer_.advance(stepper_.next(fastForward_, renderer_.sampleRate()), nullptr);
        renderer_.fill(info);
        return;
    }
    const auto elapsed = std::max(clock_() - start_, std::chrono::nanoseconds{0});
    const auto target = static_cast<std::uint64_t>(elapsed.count()) / 1000 * renderer_.sampleRate() / 1000000;
    if (target > rendered_) {
        renderer_.advance(target - rendered_, nullptr);
        rendered_ = target;
    }
    renderer_.fill(info);
}

// ---------------------------------------------------------------------------------------------

StreamedMusic::StreamedMusic(const std::vector<std::uint8_t>& module, std::unique_ptr<AudioOutput> output,
                             std::int32_t sampleRate, Clock clock)
    : renderer_(module, sampleRate), output_(std::move(output)), clock_(std::move(clock)) {}

StreamedMusic::~StreamedMusic() { stop(); }

void StreamedMusic::play() {
    stop();
    renderer_.restart();
    rendered_ = 0;
    stepper_.reset();
    onGrid_ = fastForward_ != 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        published_ = 0;
    }
    running_ = true;
    if (fastForward_ == 0 && !paused_) playOn();
}

MusicPlace StreamedMusic::place() const {
    if (fastForward_ != 0) {
        mpInformation info;
        renderer_.fill(info);
        return {info.pos, info.row, renderer_.frames(), stepper_.steps(), onGrid_};
    }
    // What is being heard: the start of its row (the frame is found again by the seek).
    return {reported_.pos, reported_.row, MusicPlace::kRowStart, 0, false};
}

bool StreamedMusic::playFrom(const MusicPlace& place) {
    stop();
    if (!renderer_.seek(place.order, place.row, place.frames)) return false;
    rendered_ = 0;
    stepper_.reset(place.refreshes);
    onGrid_ = place.exact && fastForward_ != 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        published_ = 0;
    }
    running_ = true;
    if (fastForward_ == 0 && !paused_) playOn();
    return true;
}

void StreamedMusic::stop() {
    hold();
    running_ = false;
}

void StreamedMusic::hold() {
    if (pulling_) output_->stop();
    pulling_ = false;
}

void StreamedMusic::playOn() {
    if (lost_) {  // the device went earlier: straight on the clock, from the module's place
        lostAt_ = clock_();
        renderedAtLoss_ = rendered_;
        return;
    }
    // The device counts heard frames from 0 again; the first report (before anything is heard)
    // gives the module's place as it is now.
    rendered_ = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Snapshot first;
        renderer_.fill(first.info);
        ring_[0] = first;
        published_ = 1;
    }
    output_->start([this](std::int16_t* out, std::size_t frames) { render(out, frames); });
    pulling_ = true;
}

void StreamedMusic::fastForward(int fps) {
    if (fps > 0) {
        if (fastForward_ == 0) {
            stepper_.reset();
            onGrid_ = false;
            hold();  // from here the module is this thread's
            renderer_.rough(true);
        }
        fastForward_ = fps;
    } else if (fastForward_ != 0) {
        fastForward_ = 0;
        onGrid_ = false;
        renderer_.rough(false);
        if (running_ && !paused_) playOn();
    }
}

void StreamedMusic::pause(bool on) {
    if (on == paused_) return;
    paused_ = on;
    if (fastForward_ != 0 || !running_) return;
    if (on)
        hold();
    else
        playOn();
}

void StreamedMusic::followClock() {
    if (!lost_) {
        pulling_ = false;
        // The device pulls no more; once stopped it never calls render() again, so from here on
        // the module belongs to this thread. The music goes on from what was rendered.
        output_->stop();
        lost_ = true;
        lostAt_ = clock_();
        renderedAtLoss_ = rendered_;
        if (onDeviceLost) onDeviceLost();
    }
    const auto elapsed = std::max(clock_() - lostAt_, std::chrono::nanoseconds{0});
    const std::uint64_t target =
        renderedAtLoss_ + static_cast<std::uint64_t>(elapsed.count()) / 1000 * renderer_.sampleRate() / 1000000;
    scratch_.resize(2 * kPiece);
    while (rendered_ < target)
        render(scratch_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(target - rendered_, kPiece)));
}

void StreamedMusic::render(std::int16_t* out, std::size_t frames) {
    while (frames > 0) {
        Snapshot snap;
        snap.firstFrame = rendered_;
        renderer_.fill(snap.info);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ring_[published_ % kSnapshots] = snap;
            ++published_;
        }
        const std::size_t n = std::min(frames, kPiece);
        renderer_.render(out, n);
        rendered_ += n;
        out += 2 * n;
        frames -= n;
    }
}

void StreamedMusic::position(mpInformation& info) {
    if (fastForward_ != 0) {
        const std::uint64_t step = stepper_.next(fastForward_, renderer_.sampleRate());
        renderer_.advance(step, nullptr);
        rendered_ += step;
        renderer_.fill(info);
        reported_ = info;
        lag_ = 0;
        return;
    }
    if (running_ && (lost_ || output_->lost())) followClock();
    const std::uint64_t heard = lost_ ? rendered_ : output_->heardFrames();
    std::lock_guard<std::mutex> lock(mutex_);
    if (published_ == 0) {  // nothing rendered yet: the very start of the song
        info.pos = 0;
        info.row = 0;
        return;
    }
    // The newest snapshot whose piece has begun to be heard; the oldest kept one if the
    // listener is further behind than the ring reaches.
    const std::size_t oldest = published_ > kSnapshots ? published_ - kSnapshots : 0;
    std::size_t n = published_ - 1;
    while (n > oldest && ring_[n % kSnapshots].firstFrame > heard) --n;
    info = ring_[n % kSnapshots].info;
    reported_ = info;
    const std::uint64_t first = ring_[n % kSnapshots].firstFrame;
    lag_ = heard > first ? heard - first : 0;
}

}  // namespace platform
