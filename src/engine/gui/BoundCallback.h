// The callback form of the widgets: an object together with one of its member functions.
//
// Buttons report clicks, checkboxes and sliders report changes this way. A callback counts as set
// when either half is set (that is what widgets ask before they fire), and firing it calls the
// member only when both halves are there, so an empty or half-set callback does nothing.
#pragma once

#include <functional>
#include <type_traits>

template <typename... Args>
class BoundCallback {
public:
	BoundCallback() = default;

	// The object may be of a class derived from the one declaring the member; the member's return
	// value, if any, is dropped.
	template <class T, class C, class R>
	BoundCallback(T *object, R (C::*method)(Args...))
	    : m_bObjectSet(object != nullptr), m_bMethodSet(method != nullptr) {
		static_assert(std::is_base_of_v<C, T>, "the member must belong to the object's class");
		if (object != nullptr && method != nullptr) {
			C *receiver = object;
			m_invoke = [receiver, method](Args... args) { (receiver->*method)(args...); };
		}
	}

	bool isSet() const { return m_bObjectSet || m_bMethodSet; }
	explicit operator bool() const { return isSet(); }

	void operator()(Args... args) const {
		if (m_invoke) m_invoke(args...);
	}

private:
	bool m_bObjectSet = false;
	bool m_bMethodSet = false;
	std::function<void(Args...)> m_invoke;
};
