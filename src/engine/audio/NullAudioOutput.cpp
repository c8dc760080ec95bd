// The silent output: a thread of its own renders the mix at the real-time pace and drops it.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "AudioMixer.h"
#include "AudioOutput.h"

namespace {

// Renders the mix on a worker thread and throws the samples away, so the mixer's clock moves at
// the pace a sound device would set. `open` stores the mixer and the block size before it starts
// the thread, which reads both without a lock. `close` clears the flag, joins the thread and only
// then gives the mixer its plain frame counter back.
class NullAudioOutput : public AudioOutput {
public:
	~NullAudioOutput() override { close(); }

	bool open(AudioMixer *target, const std::string & /*deviceName*/, int frames, std::string & /*error*/) override {
		close();
		mixer = target;
		bufferFrames = frames > 0 ? frames : 512;
		running = true;
		mixer->setRealtimeClock(0);
		worker = std::thread([this] { run(); });
		return true;
	}

	void close() override {
		if (!worker.joinable()) return;
		running = false;
		worker.join();
		mixer->clearRealtimeClock();
	}

	bool isOpen() const override { return worker.joinable(); }
	int getBufferFrames() const override { return bufferFrames; }
	double getLatencyCorrectionMS() const override { return 0.0; }

private:
	void run() {
		std::vector<float> buffer((size_t)bufferFrames * 2);
		const auto period = std::chrono::duration<double>((double)bufferFrames / mixer->getSampleRate());
		auto next = std::chrono::steady_clock::now();
		while (running) {
			mixer->render(buffer.data(), (size_t)bufferFrames);
			// Counting from the previous deadline avoids drift: 512 frames at 44100 Hz make about
			// 11.6 ms, and a late wake-up shortens the next sleep.
			next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
			std::this_thread::sleep_until(next);
		}
	}

	AudioMixer *mixer = nullptr;
	int bufferFrames = 512;
	std::atomic<bool> running{false};
	std::thread worker;
};

}  // namespace

std::unique_ptr<AudioOutput> createNullAudioOutput() { return std::make_unique<NullAudioOutput>(); }
