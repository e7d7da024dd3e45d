/*
 * Reads GNOME's idle delay through GSettings, checking first that the schema and then the key
 * exist.
 */
#include "gnome_blank_delay.h"

#include <gio/gio.h>

std::optional<std::chrono::seconds> gnomeBlankDelay()
{
    // g_settings_new would abort on a schema that is not installed.
    GSettingsSchemaSource *schemas = g_settings_schema_source_get_default();
    GSettingsSchema *schema = schemas ? g_settings_schema_source_lookup(schemas, "org.gnome.desktop.session", TRUE)
                                      : nullptr;
    if (!schema)
        return std::nullopt;
    std::optional<std::chrono::seconds> delay;
    // Reading a key that the schema lacks would abort the program, just as a missing schema would.
    if (g_settings_schema_has_key(schema, "idle-delay")) {
        GSettings *settings = g_settings_new_full(schema, nullptr, nullptr);
        // Zero skips the assignment, so the result stays empty and not a delay of 0 s.
        if (guint seconds = g_settings_get_uint(settings, "idle-delay"))
            delay = std::chrono::seconds(seconds);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return delay;
}
