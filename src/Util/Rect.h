// Axis-aligned float rectangle, kept as its minimum and maximum corner.
//
// The renderers intersect clip rectangles with it and the scroll view tests what is visible.
// Touching edges do not count as intersecting, but the overlap of two touching rectangles is a
// valid (zero-width) rectangle on the shared edge.
#pragma once

#include "Vectors.h"

struct Rect {
	float minX = 0.0f;
	float minY = 0.0f;
	float maxX = 0.0f;
	float maxY = 0.0f;

	constexpr Rect() = default;
	constexpr Rect(float x, float y, float width, float height, bool isCentered = false) {
		set(x, y, width, height, isCentered);
	}
	constexpr Rect(Vector2 pos, Vector2 size, bool isCentered = false) {
		set(pos.x, pos.y, size.x, size.y, isCentered);
	}

	constexpr void set(float x, float y, float width, float height, bool isCentered = false) {
		if (isCentered) {
			minX = x - width / 2.0f;
			minY = y - height / 2.0f;
			maxX = x + width / 2.0f;
			maxY = y + height / 2.0f;
		} else {
			minX = x;
			minY = y;
			maxX = x + width;
			maxY = y + height;
		}
	}

	// The overlap of both; four zeros when they do not overlap at all.
	constexpr Rect intersect(const Rect &other) const {
		Rect r;
		r.minX = minX > other.minX ? minX : other.minX;
		r.minY = minY > other.minY ? minY : other.minY;
		r.maxX = maxX < other.maxX ? maxX : other.maxX;
		r.maxY = maxY < other.maxY ? maxY : other.maxY;
		if (r.minX > r.maxX || r.minY > r.maxY)
			return Rect();
		return r;
	}

	// Strict on both axes: rectangles that only share an edge do not intersect.
	constexpr bool intersects(const Rect &other) const {
		const float loX = minX > other.minX ? minX : other.minX;
		const float hiX = maxX < other.maxX ? maxX : other.maxX;
		const float loY = minY > other.minY ? minY : other.minY;
		const float hiY = maxY < other.maxY ? maxY : other.maxY;
		return hiX > loX && loY < hiY;
	}

	// The smallest rectangle holding both.
	constexpr Rect Union(const Rect &other) const {
		Rect r;
		r.minX = minX < other.minX ? minX : other.minX;
		r.minY = minY < other.minY ? minY : other.minY;
		r.maxX = maxX > other.maxX ? maxX : other.maxX;
		r.maxY = maxY > other.maxY ? maxY : other.maxY;
		return r;
	}

	// Edges included.
	constexpr bool contains(Vector2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }

	constexpr float getX() const { return minX; }
	constexpr float getY() const { return minY; }
	constexpr float getWidth() const { return maxX - minX; }
	constexpr float getHeight() const { return maxY - minY; }
	constexpr float getMinX() const { return minX; }
	constexpr float getMinY() const { return minY; }
	constexpr float getMaxX() const { return maxX; }
	constexpr float getMaxY() const { return maxY; }
	constexpr Vector2 getPos() const { return {minX, minY}; }
	constexpr Vector2 getSize() const { return {maxX - minX, maxY - minY}; }

	constexpr bool operator==(const Rect &) const = default;
};
