// The inert compute-device holder and its device listing.
#include "OpenCLInterface.h"

#include "ConVar.h"
#include "Engine.h"

// Keeps the global `opencl` pointing at the constructed holder until its destruction, and lets a
// console command print that holder's device list. Nothing here adds devices, so the command
// prints just its heading.
OpenCLInterface *opencl = nullptr;

namespace {

void listDevices() {
	Engine::debugLog("OpenCL Devices:\n");
	// The command is registered independently of the holder's lifetime, so it can run while no
	// holder exists.
	if (opencl == nullptr) return;
	const auto &devices = opencl->getDevices();
	for (size_t i = 0; i < devices.size(); i++) {
		Engine::debugLog(" - Platform %i:\n", static_cast<int>(i));
		Engine::debugLog("      Name = %s\n", devices[i].name.toUtf8());
		Engine::debugLog("      Vendor = %s\n", devices[i].vendor.toUtf8());
		Engine::debugLog("      Version = %s\n", devices[i].version.toUtf8());
		Engine::debugLog("      Profile = %s\n\n", devices[i].profile.toUtf8());
	}
}

ConVar opencl_listdevices("opencl_listdevices", FCVAR_NONE, listDevices);

}  // namespace

OpenCLInterface::OpenCLInterface() : m_iSelectedDevice(0), m_iNumKernels(0) {
	opencl = this;
	(void)m_iSelectedDevice;
	(void)m_iNumKernels;
}

OpenCLInterface::~OpenCLInterface() {
	opencl = nullptr;
	m_devices.clear();
}
