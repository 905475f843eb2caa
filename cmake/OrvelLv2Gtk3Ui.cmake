# Declares the GTK 3 editor in the LV2 bundle's manifest, which JUCE's helper has just
# written (with the ui: and lv2: prefixes). It needs what the X11 UI it holds needs, less
# the parent window, which it makes itself.
file(APPEND "${MANIFEST}" "<${PLUGIN_URI}>
\tui:ui <${UI_URI}> .

<${UI_URI}>
\ta ui:Gtk3UI ;
\tlv2:binary <${BINARY}> ;
\tlv2:requiredFeature <http://lv2plug.in/ns/ext/instance-access> , <http://lv2plug.in/ns/ext/urid#map> ;
\tlv2:optionalFeature ui:resize , ui:touch .
")
