// The empty Vulkan holder.
#include "VulkanInterface.h"

#include "ConVar.h"

// Publishes the holder through the global `vulkan` until destruction; its device count stays zero,
// so isReady() returns false.
VulkanInterface *vulkan = nullptr;

namespace {
ConVar debug_vulkan("debug_vulkan", false, FCVAR_NONE);
}  // namespace

VulkanInterface::VulkanInterface() : m_iNumDevices(0), m_iSelectedDevice(0) {
	vulkan = this;
	(void)m_iSelectedDevice;
}

VulkanInterface::~VulkanInterface() { vulkan = nullptr; }
