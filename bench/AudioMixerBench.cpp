// Audio layer costs: mixing one music stream plus 32 effect voices, and the output latency the
// audible position leaves unaccounted for on this machine's SDL driver.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/AudioMixer.h"
#include "audio/AudioOutput.h"

namespace {

constexpr int RATE = 44100;

std::string writeTone(const char *name, int channels, double seconds) {
	const std::string path = "/tmp/rova_bench_" + std::to_string(getpid()) + "_" + name + ".wav";
	SF_INFO info{};
	info.samplerate = RATE;
	info.channels = channels;
	info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
	SNDFILE *file = sf_open(path.c_str(), SFM_WRITE, &info);
	const long frames = (long)(seconds * RATE);
	std::vector<float> data((size_t)frames * channels);
	for (long i = 0; i < frames; i++)
		for (int c = 0; c < channels; c++) data[(size_t)i * channels + c] = 0.3f * (float)std::sin(i * 0.0627);
	sf_writef_float(file, data.data(), frames);
	sf_close(file);
	return path;
}

// Mixing cost per second of output: one stream (with or without the tempo stage) and 32 looping
// sample voices, rendered in 512-frame blocks as the device callback does.
void BM_MixOneStreamAnd32Voices(benchmark::State &state) {
	const bool tempo = state.range(0) != 0;
	const std::string music = writeTone("music", 2, 30.0);
	const std::string effect = writeTone("effect", 1, 0.5);
	AUDIO_ERROR error = AUDIO_OK;
	AudioMixer mixer(RATE);
	auto stream = AudioStream::openFile(music, error);
	stream->setLoop(true);
	if (tempo) stream->setTempo(50.0f);
	mixer.play(stream);
	auto sample = AudioSample::loadFile(effect, 32, error);
	for (int i = 0; i < 32; i++) {
		auto voice = sample->getVoice();
		voice->setLoop(true);
		voice->setPan((float)(i % 3) - 1.0f);
		voice->setFrequency(RATE * (0.9f + 0.01f * (float)i));
		mixer.play(voice);
	}
	std::vector<float> block(512 * 2);
	for (auto _ : state) {
		for (int i = 0; i < RATE / 512; i++) mixer.render(block.data(), 512);
		benchmark::DoNotOptimize(block.data());
	}
	state.SetLabel(tempo ? "per second of audio, tempo stage on" : "per second of audio");
	unlink(music.c_str());
	unlink(effect.c_str());
}
BENCHMARK(BM_MixOneStreamAnd32Voices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Output latency: how far the reported position trails the wall clock since the stream was
// started, sampled every 5 ms over one second of playback, on the SDL driver in use (dummy when
// none is set: the machines this runs on have no sound hardware). A line fitted through the
// samples separates the constant offset (the latency, offset_ms) from the device clock's rate
// (clock_rate: SDL's dummy driver sleeps whole milliseconds per buffer, so it runs a little fast).
void BM_OutputLatency(benchmark::State &state) {
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	const std::string music = writeTone("latency", 2, 5.0);
	double offsetMs = 0.0, clockRate = 0.0, bufferMs = 0.0, queuedMs = 0.0;
	for (auto _ : state) {
		AUDIO_ERROR error = AUDIO_OK;
		AudioMixer mixer(RATE);
		auto stream = AudioStream::openFile(music, error);
		auto output = createSDLAudioOutput();
		std::string message;
		if (!output->open(&mixer, "", 512, message)) {
			state.SkipWithError(message.c_str());
			break;
		}
		const auto start = std::chrono::steady_clock::now();
		mixer.play(stream);
		// Least squares: position = a + b * wall, over the samples after the first buffer.
		double sw = 0, sp = 0, sww = 0, swp = 0;
		int n = 0;
		for (int i = 0; i < 200; i++) {
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
			const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
			const double position = stream->getPositionSeconds() * 1000.0;
			if (position <= 0.0) continue;
			sw += wall;
			sp += position;
			sww += wall * wall;
			swp += wall * position;
			n++;
		}
		clockRate = (n * swp - sw * sp) / (n * sww - sw * sw);
		offsetMs = -((sp - clockRate * sw) / n);  // positive: the position trails the wall clock
		bufferMs = 1000.0 * output->getBufferFrames() / RATE;
		queuedMs = 1000.0 * mixer.getLatencyFrames() / RATE;
		output->close();
	}
	state.counters["offset_ms"] = offsetMs;
	state.counters["clock_rate"] = clockRate;
	state.counters["buffer_ms"] = bufferMs;
	state.counters["queued_ms"] = queuedMs;
	state.SetLabel(getSDLAudioDriverName());
	unlink(music.c_str());
}
BENCHMARK(BM_OutputLatency)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
