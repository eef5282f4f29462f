# Every system library the build links, looked up once. Each becomes an imported target named
# PkgConfig::<NAME> that every folder of the tree can link.
find_package(PkgConfig REQUIRED)

function(velmora_dependency name)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
endfunction()

velmora_dependency(GLIB glib-2.0)
velmora_dependency(GIO gio-2.0)
velmora_dependency(CAIRO cairo)
velmora_dependency(PIXBUF gdk-pixbuf-2.0)
velmora_dependency(GTKMM gtkmm-3.0)
velmora_dependency(GTK_X11 gdk-x11-3.0 cairo-xlib x11)
velmora_dependency(WEBKIT webkit2gtk-4.1)
velmora_dependency(WEBKIT_WEB_EXTENSION webkit2gtk-web-extension-4.1)
velmora_dependency(GSTREAMER gstreamer-1.0)
velmora_dependency(SQLITE sqlite3)
velmora_dependency(LIBSECRET libsecret-1)
# For tests and benchmarks that drive or watch the X server.
velmora_dependency(X11 x11)
velmora_dependency(XTST xtst x11)
# Whether a typed word is a host name: the public suffix list that Debian keeps current.
velmora_dependency(PSL libpsl)
