// A single-producer single-consumer ring of float samples: the decoder worker writes,
// the device callback reads, neither waits for the other. clear() is only called while
// the consumer is held off (device locked or not yet running).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace platform::audio {

class SampleRing {
public:
    void reset(std::size_t capacity) {
        buffer_.assign(capacity + 1, 0.0f);
        clear();
    }
    void clear() {
        read_.store(0, std::memory_order_relaxed);
        write_.store(0, std::memory_order_release);
    }
    std::size_t capacity() const { return buffer_.empty() ? 0 : buffer_.size() - 1; }

    std::size_t available() const {
        const std::size_t w = write_.load(std::memory_order_acquire);
        const std::size_t r = read_.load(std::memory_order_acquire);
        return w >= r ? w - r : buffer_.size() - r + w;
    }
    std::size_t space() const { return capacity() - available(); }

    // Producer: copies up to count samples, returns how many fitted.
    std::size_t push(const float* samples, std::size_t count) {
        count = std::min(count, space());
        std::size_t w = write_.load(std::memory_order_relaxed);
        for (std::size_t done = 0; done < count;) {
            const std::size_t run = std::min(count - done, buffer_.size() - w);
            std::copy_n(samples + done, run, buffer_.begin() + static_cast<std::ptrdiff_t>(w));
            done += run;
            w = (w + run) % buffer_.size();
        }
        write_.store(w, std::memory_order_release);
        return count;
    }

    // Consumer: copies up to count samples out, returns how many.
    std::size_t pop(float* out, std::size_t count) {
        count = std::min(count, available());
        std::size_t r = read_.load(std::memory_order_relaxed);
        for (std::size_t done = 0; done < count;) {
            const std::size_t run = std::min(count - done, buffer_.size() - r);
            std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(r), run, out + done);
            done += run;
            r = (r + run) % buffer_.size();
        }
        read_.store(r, std::memory_order_release);
        return count;
    }

private:
    std::vector<float> buffer_;
    std::atomic<std::size_t> read_{0};
    std::atomic<std::size_t> write_{0};
};

}  // namespace platform::audio
