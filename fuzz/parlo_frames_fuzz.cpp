// Fuzz target: a server reply of any bytes, split into frames and handled packet by packet the
// way the online client does, without any screen.
//
// The own user id is put back to 0 after every packet, so no handler ever posts a logout to a
// server; folders a login reply makes land in a private temporary folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Packet.h"
#include "online/ParloSession.h"

namespace {

void enterWorkFolder() {
	static const bool entered = [] {
		const std::filesystem::path path = std::filesystem::temp_directory_path() / ("rova_parlo_frames_fuzz_" + std::to_string(::getpid()));
		std::filesystem::create_directories(path);
		std::filesystem::current_path(path);
		return true;
	}();
	(void)entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	enterWorkFolder();
	std::vector<Packet> packets;
	split_frames(data, size, packets);
	for (Packet &packet : packets) {
		handle_packet(&packet);
		parlo.user_id = 0;
		free(packet.memory);
	}
	disconnect();
	parlo.room = Room();
	return 0;
}
