# XML document reader and the property-map XML format.
target_sources(rvcommon PRIVATE)
