// An audio system stand-in that watches how the engine uses its devices. It hands out
// device ids the way SDL does (the lowest free id is chosen when an open begins and the
// device recorded only when it ends; a closing device keeps its id until its close ends),
// so two opens at once get one id; it counts calls that overlap (a close may run beside
// the others) and opens that found their id taken. Each device's thread calls the
// callback as fast as it can, so sounds end on their own in a few milliseconds; a paused
// device calls nothing, as SDL's does. Once asked, it keeps every sample the devices took,
// holds closes until let go (as SDL's close waits for its device to drain), holds opens
// and the device list until let go (a sound server that stopped answering), or refuses a
// second device as SDL's dummy driver does. As one part of the system's own choice
// (setSystemBackends) it refuses its start as a server that is not there does, opens no
// device as SDL's driver without a sound card, and holds the system's stop until let go
// (SDL's end waits for its threads).
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/audio/OutputDevice.h"

namespace sxtest {

class OutputStandIn final : public platform::audio::AudioBackend {
public:
    ~OutputStandIn() override {
        letOpensGo();
        letClosesGo();
        letStopsGo();
        std::map<unsigned, std::unique_ptr<Device>> left;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            left.swap(devices_);
        }
        for (auto& [id, device] : left) device->stop();
    }

    int overlappingCalls() const { return overlapping_.load(); }
    int sharedIds() const { return sharedIds_.load(); }
    int opens() const { return opens_.load(); }
    int pauses() const { return pauses_.load(); }
    // Calls naming a device whose close has begun.
    int callsOnClosing() const { return callsOnClosing_.load(); }
    // Only one device at a time, a closing one included.
    void oneDeviceOnly() { oneDevice_.store(true); }
    // Closes from now on wait until let go.
    void holdCloses() {
        std::lock_guard<std::mutex> guard(mutex_);
        holdCloses_ = true;
    }
    void letClosesGo() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            holdCloses_ = false;
        }
        closesLetGo_.notify_all();
    }
    int closesHeld() const { return closesHeld_.load(); }
    // Opens and device lists from now on wait until let go, as for a server that stopped.
    void holdOpens() {
        std::lock_guard<std::mutex> guard(mutex_);
        holdOpens_ = true;
    }
    void letOpensGo() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            holdOpens_ = false;
        }
        opensLetGo_.notify_all();
    }
    int opensHeld() const { return opensHeld_.load(); }
    int opensRefused() const { return refused_.load(); }
    std::size_t devicesOpen() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return devices_.size();
    }
    std::size_t devicesRunning() const {
        std::lock_guard<std::mutex> guard(mutex_);
        std::size_t running = 0;
        for (const auto& [id, device] : devices_) running += device->running() ? 1 : 0;
        return running;
    }
    // From now on every sample the devices take is kept (up to a few seconds of it).
    void record() { output_->recording.store(true); }
    std::vector<float> recorded() const {
        std::lock_guard<std::mutex> guard(output_->mutex);
        return output_->samples;
    }

    // Starts fail while refused; the starts that did not are counted, and the stops.
    void refuseStarts(bool refused) { refuseStarts_.store(refused); }
    int starts() const { return starts_.load(); }
    int stops() const { return stops_.load(); }
    // Opens from now on fail.
    void refuseOpens() { refuseOpens_.store(true); }
    // Stops from now on wait until let go.
    void holdStops() {
        std::lock_guard<std::mutex> guard(mutex_);
        holdStops_ = true;
    }
    void letStopsGo() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            holdStops_ = false;
        }
        stopsLetGo_.notify_all();
    }
    int stopsHeld() const { return stopsHeld_.load(); }

    bool startSystem() override {
        if (refuseStarts_.load()) return false;
        ++starts_;
        return true;
    }
    void stopSystem() override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++stopsHeld_;
        stopsLetGo_.wait(lock, [this] { return !holdStops_; });
        --stopsHeld_;
        ++stops_;
    }
    std::vector<std::string> deviceNames() override {
        waitWhileOpensHeld();
        return {"Stand-in one", "Stand-in two"};
    }
    // Tells no format unless a test gives one for every device.
    void mixAt(int rate, int channels) {
        nativeRate_.store(rate);
        nativeChannels_.store(channels);
    }
    bool nativeFormat(const char*, int& rate, int& channels) override {
        rate = nativeRate_.load();
        channels = nativeChannels_.load();
        return rate > 0;
    }
    std::string version() override { return "stand-in"; }

    unsigned openDevice(const char*, int, int channels, int& period, Callback callback, void* user) override {
        Call call(*this);
        waitWhileOpensHeld();
        if (refuseOpens_.load()) return 0;
        unsigned id = 1;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (oneDevice_.load() && !devices_.empty()) {
                ++refused_;
                return 0;
            }
            while (devices_.count(id) != 0) ++id;
        }
        // The time a real open spends talking to its server, with the id chosen but not
        // yet recorded.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        auto device = std::make_unique<Device>(callback, user, period * channels, output_);
        std::lock_guard<std::mutex> guard(mutex_);
        if (devices_.count(id) != 0) ++sharedIds_;
        devices_[id] = std::move(device);
        ++opens_;
        return id;
    }

    void resumeDevice(unsigned id) override {
        std::lock_guard<std::mutex> guard(mutex_);
        if (auto it = devices_.find(id); it != devices_.end()) it->second->resume();
        countIfClosing(id);
    }

    void pauseDevice(unsigned id) override {
        std::lock_guard<std::mutex> guard(mutex_);
        ++pauses_;
        if (auto it = devices_.find(id); it != devices_.end()) it->second->pause();
        countIfClosing(id);
    }

    bool deviceStopped(unsigned id) override {
        std::lock_guard<std::mutex> guard(mutex_);
        countIfClosing(id);
        return devices_.count(id) == 0;
    }

    void closeDevice(unsigned id) override {
        std::unique_lock<std::mutex> lock(mutex_);
        auto it = devices_.find(id);
        if (it == devices_.end() || closing_.count(id) != 0) return;
        closing_.insert(id);
        Device* device = it->second.get();
        if (holdCloses_) {
            ++closesHeld_;
            closesLetGo_.wait(lock, [this] { return !holdCloses_; });
            --closesHeld_;
        }
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        device->stop();
        lock.lock();
        closing_.erase(id);
        devices_.erase(id);
    }

private:
    struct Output {
        std::atomic<bool> recording{false};
        mutable std::mutex mutex;
        std::vector<float> samples;
        void take(const std::vector<float>& buffer) {
            if (!recording.load()) return;
            std::lock_guard<std::mutex> guard(mutex);
            if (samples.size() < (1u << 22)) samples.insert(samples.end(), buffer.begin(), buffer.end());
        }
    };

    class Device {
    public:
        Device(Callback callback, void* user, int samples, std::shared_ptr<Output> output)
            : callback_(callback), user_(user), buffer_(samples), output_(std::move(output)) {
            thread_ = std::thread([this] { run(); });
        }
        void resume() { running_.store(true); }
        // Once it returns no call is under way, as with SDL.
        void pause() {
            std::lock_guard<std::mutex> guard(callMutex_);
            running_.store(false);
        }
        bool running() const { return running_.load(); }
        void stop() {
            quit_.store(true);
            if (thread_.joinable()) thread_.join();
        }
        ~Device() { stop(); }

    private:
        void run() {
            while (!quit_.load()) {
                {
                    std::lock_guard<std::mutex> guard(callMutex_);
                    if (running_.load()) {
                        callback_(user_, reinterpret_cast<unsigned char*>(buffer_.data()),
                                  static_cast<int>(buffer_.size() * sizeof(float)));
                        output_->take(buffer_);
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        Callback callback_;
        void* user_;
        std::vector<float> buffer_;
        std::shared_ptr<Output> output_;
        std::mutex callMutex_;
        std::atomic<bool> running_{false};
        std::atomic<bool> quit_{false};
        std::thread thread_;
    };

    void waitWhileOpensHeld() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!holdOpens_) return;
        ++opensHeld_;
        opensLetGo_.wait(lock, [this] { return !holdOpens_; });
        --opensHeld_;
    }

    // Under the lock.
    void countIfClosing(unsigned id) {
        if (closing_.count(id) != 0) ++callsOnClosing_;
    }

    // Counts a call that began while another was still running.
    class Call {
    public:
        explicit Call(OutputStandIn& owner) : owner_(owner) {
            if (owner_.busy_.fetch_add(1) > 0) ++owner_.overlapping_;
        }
        ~Call() { owner_.busy_.fetch_sub(1); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        OutputStandIn& owner_;
    };

    std::shared_ptr<Output> output_ = std::make_shared<Output>();
    mutable std::mutex mutex_;
    std::map<unsigned, std::unique_ptr<Device>> devices_;
    std::set<unsigned> closing_;
    bool holdCloses_ = false;
    bool holdOpens_ = false;
    std::condition_variable opensLetGo_;
    std::atomic<int> opensHeld_{0};
    std::condition_variable closesLetGo_;
    std::atomic<int> closesHeld_{0};
    std::atomic<int> callsOnClosing_{0};
    std::atomic<bool> oneDevice_{false};
    std::atomic<int> refused_{0};
    std::atomic<int> busy_{0};
    std::atomic<int> overlapping_{0};
    std::atomic<int> sharedIds_{0};
    std::atomic<int> opens_{0};
    std::atomic<int> pauses_{0};
    std::atomic<int> nativeRate_{0};
    std::atomic<int> nativeChannels_{0};
    std::atomic<bool> refuseStarts_{false};
    std::atomic<bool> refuseOpens_{false};
    std::atomic<int> starts_{0};
    std::atomic<int> stops_{0};
    bool holdStops_ = false;
    std::condition_variable stopsLetGo_;
    std::atomic<int> stopsHeld_{0};
};

}  // namespace sxtest
