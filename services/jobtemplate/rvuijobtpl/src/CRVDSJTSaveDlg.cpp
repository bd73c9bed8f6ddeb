// The Save dialog of an edited job template.
