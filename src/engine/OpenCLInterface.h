// The compute-device list holder. No compute devices are used, so the list stays empty and the
// device operations do nothing; `opencl_listdevices` prints the empty list.
#pragma once

#include <vector>

#include "EngineString.h"

struct OPENCL_DEVICE {
	EngineString name;
	EngineString vendor;
	EngineString version;
	EngineString profile;
	EngineString extensions;
};

class OpenCLInterface {
public:
	OpenCLInterface();
	~OpenCLInterface();
	OpenCLInterface(const OpenCLInterface &) = delete;
	OpenCLInterface &operator=(const OpenCLInterface &) = delete;

	// Device and kernel operations; without devices they do nothing and fail with -1.
	void initializeOpenCL() {}
	void releaseOpenCL() {}
	void selectDevice(int index) { (void)index; }
	void releaseKernel(int kernel) { (void)kernel; }
	void releaseBuffer(int buffer) { (void)buffer; }
	void setKernelArg(int kernel, int index, int buffer) { (void)kernel; (void)index; (void)buffer; }
	void writeBuffer(int buffer, int size, const void *data) { (void)buffer; (void)size; (void)data; }
	void readBuffer(int buffer, int size, void *data) { (void)buffer; (void)size; (void)data; }
	void runKernel(int kernel, int workDim, int globalSize, int localSize) {
		(void)kernel; (void)workDim; (void)globalSize; (void)localSize;
	}
	int createKernel(const char *name) { (void)name; return -1; }
	int createProgram(const char *source, const char *options) { (void)source; (void)options; return -1; }
	int createBuffer(int flags, int size, const void *data) { (void)flags; (void)size; (void)data; return -1; }
	int getDeviceIndex(EngineString name) { (void)name; return -1; }
	int getKernelWorkGroupSize(int kernel) { (void)kernel; return -1; }

	const std::vector<OPENCL_DEVICE> &getDevices() const { return m_devices; }

private:
	std::vector<OPENCL_DEVICE> m_devices;
	int m_iSelectedDevice;
	int m_iNumKernels;
};

extern OpenCLInterface *opencl;
