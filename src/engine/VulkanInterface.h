// The empty Vulkan holder: nothing renders through Vulkan; the object keeps its place among the
// engine's services and the global `vulkan`.
#pragma once

#include <cstdint>

class VulkanInterface {
public:
	VulkanInterface();
	~VulkanInterface();
	VulkanInterface(const VulkanInterface &) = delete;
	VulkanInterface &operator=(const VulkanInterface &) = delete;

	bool isReady() const { return m_iNumDevices > 0; }

private:
	uint32_t m_iNumDevices;
	uint32_t m_iSelectedDevice;
};

extern VulkanInterface *vulkan;
