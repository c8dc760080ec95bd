// rova_assetgen: writes the default skin and the demo beatmaps.
//
//   rova_assetgen --fonts DIR [--materials DIR] [--songs DIR]
//
// The skin goes to <materials>/default/, the demo sets to <songs>/<set>/. Nothing is read but
// the two DejaVu fonts; the output depends on nothing but this program.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "AssetGen.h"

int main(int argc, char **argv) {
	std::string fonts, materials, songs;
	for (int i = 1; i + 1 < argc; i += 2) {
		if (std::strcmp(argv[i], "--fonts") == 0) fonts = argv[i + 1];
		else if (std::strcmp(argv[i], "--materials") == 0) materials = argv[i + 1];
		else if (std::strcmp(argv[i], "--songs") == 0) songs = argv[i + 1];
		else {
			std::fprintf(stderr, "rova_assetgen: unknown option %s\n", argv[i]);
			return 2;
		}
	}
	if (fonts.empty() || (materials.empty() && songs.empty())) {
		std::fprintf(stderr, "usage: rova_assetgen --fonts DIR [--materials DIR] [--songs DIR]\n");
		return 2;
	}
	// The songs (mostly music synthesis and encoding) are made beside the skin.
	bool songsOk = true;
	std::thread songsThread([&] { songsOk = songs.empty() || AssetGen::generateDemoBeatmaps(songs, fonts); });
	const bool skinOk = materials.empty() || AssetGen::generateSkin(materials, fonts);
	songsThread.join();
	return skinOk && songsOk ? 0 : 1;
}
