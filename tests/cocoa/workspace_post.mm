// Posts workspace notifications by name, as GNUstep's workspace posts them to every application
// of the user's session: through NSWorkspace's notification centre, which hands them to the
// notification daemon. What macOS tells of the displays and the session comes on that centre.
//   workspace_post NAME [NAME...]
#import <AppKit/AppKit.h>

#include <cstdio>

int main(int argc, char** argv) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSNotificationCenter* centre = [[NSWorkspace sharedWorkspace] notificationCenter];
  for (int i = 1; i < argc; ++i) {
    [centre postNotificationName:[NSString stringWithUTF8String:argv[i]] object:nil];
  }
  [pool release];
  return 0;
}
