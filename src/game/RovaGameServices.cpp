// The application's services as the data code sees them, with the fallback used before the
// application object exists.
#include "RovaGameServices.h"

RovaAppServices *rovaAppServices = nullptr;

Vector2 rovaGetScreenSize() {
	if (rovaAppServices != nullptr) return rovaAppServices->getScreenSize();
	return Vector2(640.0f, 480.0f);
}
